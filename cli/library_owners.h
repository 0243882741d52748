// Owners for what GLib and cairo hand out (objects, errors, byte buffers, surfaces, contexts), so
// that an early return or a UserError never leaks one; and cairo's writer into a string.
#pragma once

#include <cairo.h>
#include <glib-object.h>

#include <memory>
#include <string>

namespace tarnis::cli {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectOwner = std::unique_ptr<T, GObjectUnref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorOwner = std::unique_ptr<GError, ErrorFree>;

struct BytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using BytesOwner = std::unique_ptr<GBytes, BytesUnref>;

struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfaceOwner = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

struct ContextDestroy {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using ContextOwner = std::unique_ptr<cairo_t, ContextDestroy>;

// A cairo write function that appends to the std::string its closure points to.
inline cairo_status_t appendToString(void* closure, const unsigned char* data,
                                     unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace tarnis::cli
