#include "sheet_images.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_set>

#include "files.h"
#include "library_owners.h"
#include "svg_number.h"
#include "text.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// "%20" and the like as the bytes they stand for.
std::string percentDecoded(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            bytes += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// A URL's scheme ("data", "https"), or "" for a reference that names a path.
std::string schemeOf(const std::string& href) {
    const std::size_t colon = href.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = href[i];
        const bool letter = std::isalpha(static_cast<unsigned char>(c)) != 0;
        if (!letter && (i == 0 || !(std::isdigit(static_cast<unsigned char>(c)) || c == '+' ||
                                    c == '-' || c == '.')))
            return "";
    }
    return lowerCase(href.substr(0, colon));
}

// The bytes of a data: URL ("data:image/png;base64,iVBOR...").
std::string dataUrlBytes(const std::string& href, const std::string& where) {
    const std::size_t comma = href.find(',');
    if (comma == std::string::npos)
        throw UserError(where + ": the image's data: URL has no data (no comma)");
    const std::string header = lowerCase(href.substr(5, comma - 5));
    const std::string payload = percentDecoded(std::string_view(href).substr(comma + 1));
    if (header.size() < 7 || header.compare(header.size() - 7, 7, ";base64") != 0) return payload;
    // Base64 as data: URLs carry it, line breaks and blanks allowed.
    std::string clean;
    for (const char c : payload)
        if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
    gsize length = 0;
    const std::unique_ptr<guchar, decltype(&g_free)> bytes(g_base64_decode(clean.c_str(), &length),
                                                           &g_free);
    return std::string(reinterpret_cast<const char*>(bytes.get()), length);
}

// Decodes the image completely, as the renderer will, so that an image it cannot read is named
// now instead of silently left out of the coverage. Its size is checked first, before any pixel is
// decoded. Answers the image's MIME type.
std::string decodedType(const std::string& bytes, const std::string& where) {
    const GObjectOwner<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    struct Size {
        int width = 0, height = 0;
    } size;
    void (*const prepared)(GdkPixbufLoader*, int, int, gpointer) = [](GdkPixbufLoader*, int width,
                                                                      int height, gpointer data) {
        *static_cast<Size*>(data) = {width, height};
    };
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(prepared), &size);
    GError* raw = nullptr;
    constexpr std::size_t kChunk = 64 << 10;
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size(); at += kChunk) {
        ok = gdk_pixbuf_loader_write(loader.get(),
                                     reinterpret_cast<const guchar*>(bytes.data()) + at,
                                     std::min(kChunk, bytes.size() - at), &raw);
        if (static_cast<double>(size.width) * size.height > kMaxImagePixels) break;
    }
    if (ok)
        ok = gdk_pixbuf_loader_close(loader.get(), ok ? &raw : nullptr);
    else
        gdk_pixbuf_loader_close(loader.get(), nullptr);
    const ErrorOwner error(raw);
    if (static_cast<double>(size.width) * size.height > kMaxImagePixels)
        throw UserError(where + ": the image is " + std::to_string(size.width) + " x " +
                        std::to_string(size.height) + " pixels, more than the " +
                        formatNumber(kMaxImagePixels / 1e6) + " million tarnis draws");
    if (!ok || !gdk_pixbuf_loader_get_pixbuf(loader.get()))
        throw UserError(where + ": the image cannot be decoded" +
                        (error ? std::string(": ") + error->message : std::string()));
    GdkPixbufFormat* const format = gdk_pixbuf_loader_get_format(loader.get());
    const std::unique_ptr<gchar*, decltype(&g_strfreev)> types(
        format ? gdk_pixbuf_format_get_mime_types(format) : nullptr, &g_strfreev);
    return types && types.get()[0] ? types.get()[0] : "application/octet-stream";
}

// A linked image: a regular file in the sheet's folder or below it, read as the renderer will
// read it. Anything else is refused rather than silently drawn as nothing.
std::string linkedImageBytes(const std::string& href, const std::string& sheetFolder,
                             const std::string& where) {
    const std::string path = percentDecoded(href.substr(0, href.find_first_of("?#")));
    const std::string joined =
        !path.empty() && path.front() == '/' ? path : sheetFolder + "/" + path;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(joined.c_str(), nullptr),
                                                     &std::free);
    if (!real)
        throw UserError(where + ": the linked image \"" + href +
                        "\" cannot be found beside the sheet");
    const std::string resolved = real.get();
    if (resolved.rfind(sheetFolder + "/", 0) != 0)
        throw UserError(where + ": the linked image \"" + href +
                        "\" lies outside the sheet's folder: only images in that folder or below "
                        "it are read (or embed the image)");
    try {
        return readFile(resolved, false, kMaxSheetBytes);
    } catch (const UserError& error) {
        throw UserError(where + ": the linked image \"" + href + "\": " + error.what());
    }
}

// The bytes an image reference stands for: a data: URL's own, or a linked file's.
std::string referencedBytes(const std::string& href, const std::string& folder,
                            const std::string& where) {
    const std::string scheme = schemeOf(href);
    if (scheme == "data") return dataUrlBytes(href, where);
    if (!scheme.empty())
        throw UserError(where + ": the image is named by the URL \"" + href.substr(0, 80) +
                        "\": tarnis fetches nothing; save the image beside the sheet or embed it");
    return linkedImageBytes(href, folder, where);
}

// The folder a file lies in, with its links resolved, as linked images are compared with it.
std::string realFolderOf(const std::string& file) {
    std::unique_ptr<char, decltype(&std::free)> folder(::realpath(folderOf(file).c_str(), nullptr),
                                                       &std::free);
    return folder ? folder.get() : folderOf(file);
}

}  // namespace

std::string sheetFolderOf(const std::string& sheetName) {
    return realFolderOf(sheetName);
}

std::string imageBytes(const std::string& href, const std::string& sheetFolder,
                       const std::string& where) {
    return referencedBytes(href, sheetFolder, where);
}

bool checkImages(const SvgSheet& sheet) {
    const std::string sheetFolder = realFolderOf(sheet.name());
    const std::vector<SvgSheet::ImageReference> images = sheet.imageReferences();
    // A sheet of one sticker repeated shows the same image many times: each is decoded once.
    std::unordered_set<std::string_view> checked;
    for (const SvgSheet::ImageReference& image : images) {
        if (image.href.empty() || image.href.front() == '#' || !checked.insert(image.href).second)
            continue;
        decodedType(referencedBytes(image.href, sheetFolder, image.where), image.where);
    }
    return !images.empty();
}

std::string embeddedImage(const std::string& href, const std::string& file,
                          const std::string& where) {
    if (href.empty() || href.front() == '#' || schemeOf(href) == "data") return href;
    const std::string bytes = referencedBytes(href, realFolderOf(file), where);
    const std::string type = decodedType(bytes, where);
    const std::unique_ptr<gchar, decltype(&g_free)> encoded(
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), &g_free);
    return "data:" + type + ";base64," + encoded.get();
}

}  // namespace tarnis::cli
