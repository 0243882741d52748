/*
 * Decodes a picture's bytes to pixels, copies them into a cairo image surface and paints that
 * surface over the one page of a PDF built up in a string. A JPEG's own bytes are attached to the
 * surface before it is painted, since cairo looks for them when it writes the image out. Failures
 * travel as a surface's status and become a UserError in picturePdf, except that a picture that
 * cannot be decoded throws at once.
 */
#include "design_picture_pdf.h"

#include <cairo-pdf.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <memory>

#include "library_owners.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

GObjectOwner<GdkPixbuf> decoded(const std::string& bytes, const std::string& name) {
    const GObjectOwner<GInputStream> stream(g_memory_input_stream_new_from_data(
        bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
    GError* raw = nullptr;
    GObjectOwner<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_stream(stream.get(), nullptr, &raw));
    const ErrorOwner error(raw);
    if (!pixbuf)
        throw UserError(name + ": the picture cannot be decoded" +
                        (error ? std::string(": ") + error->message : std::string()));
    return pixbuf;
}

// The pixels as cairo holds them: 32-bit words of premultiplied alpha, red, green and blue.
SurfaceOwner surfaceOf(GdkPixbuf* pixbuf) {
    const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // A size cairo cannot hold gives back a surface in an error state, not null. It is returned as
    // it is, and picturePdf turns its status into the message.
    SurfaceOwner surface(cairo_image_surface_create(
        alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return surface;
    // Rows may be padded on either side and the two strides may differ, so each row is found by
    // its own stride and not by width times channels.
    const int from = gdk_pixbuf_get_rowstride(pixbuf),
              to = cairo_image_surface_get_stride(surface.get());
    const guchar* source = gdk_pixbuf_read_pixels(pixbuf);
    unsigned char* target = cairo_image_surface_get_data(surface.get());
    for (int y = 0; y < height; ++y) {
        const guchar* in = source + static_cast<std::ptrdiff_t>(y) * from;
        auto* out = reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * to);
        for (int x = 0; x < width; ++x, in += channels) {
            // Adding 127 before dividing by 255 rounds to nearest: 200 at alpha 128 gives 25727 /
            // 255 = 100. At alpha 255 every value comes out unchanged.
            const unsigned a = alpha ? in[3] : 255;
            auto premultiplied = [a](unsigned v) { return (v * a + 127) / 255; };
            out[x] = a << 24 | premultiplied(in[0]) << 16 | premultiplied(in[1]) << 8 |
                     premultiplied(in[2]);
        }
    }
    // Cairo must be told that its pixels were written directly, or it may go on using what it had
    // cached.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

bool isJpeg(const std::string& bytes) {
    return bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8;
}

}  // namespace

std::string picturePdf(const std::string& bytes, const page_size& size, const std::string& name) {
    const GObjectOwner<GdkPixbuf> pixbuf = decoded(bytes, name);
    const SurfaceOwner picture = surfaceOf(pixbuf.get());
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS)
        throw UserError(name + ": the picture is too large to place");
    // Cairo's PDF writer embeds a JPEG's own bytes when it is given them.
    // The surface owns its copy of the bytes once it has taken them.
    auto held = std::make_unique<std::string>(bytes);
    // For a PNG, or when cairo refuses the bytes, `held` keeps its copy and frees it, and the page
    // is made from the decoded pixels.
    if (isJpeg(bytes) && cairo_surface_set_mime_data(
                             picture.get(), CAIRO_MIME_TYPE_JPEG,
                             reinterpret_cast<const unsigned char*>(held->data()), held->size(),
                             [](void* data) { delete static_cast<std::string*>(data); },
                             held.get()) == CAIRO_STATUS_SUCCESS)
        held.release();
    // Declared before the surface that writes into it, so that it is still alive when that surface
    // is destroyed.
    std::string pdf;
    const SurfaceOwner surface(
        cairo_pdf_surface_create_for_stream(appendToString, &pdf, size.width, size.height));
    {
        const ContextOwner context(cairo_create(surface.get()));
        // One pixel becomes one user unit times this scale: 600 pixels across 144 points gives
        // 0.24. The two axes are scaled apart, so other proportions stretch the picture.
        cairo_scale(context.get(), size.width / cairo_image_surface_get_width(picture.get()),
                    size.height / cairo_image_surface_get_height(picture.get()));
        cairo_set_source_surface(context.get(), picture.get(), 0, 0);
        cairo_paint(context.get());
        cairo_show_page(context.get());
    }
    // Finishing writes the rest of the PDF into `pdf`. The status is read afterwards so that it
    // covers those last writes too, and the string is complete only from here.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw UserError(name + ": the picture cannot be placed in the PDF: " +
                        cairo_status_to_string(cairo_surface_status(surface.get())));
    return pdf;
}

}  // namespace tarnis::cli
