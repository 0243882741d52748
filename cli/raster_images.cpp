/*
 * Turns pictures into upright PNGs and prepares a sheet's linked pictures for cut-line tracing.
 * The orientation readers walk a file's raw bytes without decoding it and fall back to 1, upright,
 * when nothing usable is found. Pixel work goes through one path: the bytes are decoded to RGBA,
 * changed in place and encoded as PNG. For tracing, the artwork's SVG is searched for images, and
 * each link's picture either has its background cleared and is embedded in place of the link, or
 * stays as it is, with a note when its border is opaque.
 */
#include "raster_images.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include "files.h"
#include "library_owners.h"
#include "sheet_images.h"
#include "svg_units.h"
#include "text.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// How far a pixel's channels may stray from the background colour and still be background: the
// noise of a JPEG's compression around a flat colour.
constexpr int kBackgroundTolerance = 24;

// Folds the bytes from most to least significant: 12 01 in little-endian order is read from its
// end and gives 0x0112. The range is not checked here, so callers first make sure that `count`
// bytes lie at `at`; more than four would not fit the result.
unsigned readUnsigned(const std::string& bytes, std::size_t at, int count, bool bigEndian) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned byte = static_cast<unsigned char>(
            bytes[at + static_cast<std::size_t>(bigEndian ? i : count - 1 - i)]);
        value = (value << 8) | byte;
    }
    return value;
}

// The orientation tag (0x0112) of IFD0 in the TIFF structure EXIF is, starting at `tiff`.
int tiffOrientation(const std::string& bytes, std::size_t tiff, std::size_t end) {
    // The header takes 8 bytes: the byte order in two, a fixed number in two, then the offset of
    // IFD0 in four, counted from `tiff` and not from the start of the file.
    if (tiff + 8 > end) return 1;
    const bool big = bytes.compare(tiff, 2, "MM") == 0;
    if (!big && bytes.compare(tiff, 2, "II") != 0) return 1;
    const std::size_t ifd = tiff + readUnsigned(bytes, tiff + 4, 4, big);
    if (ifd + 2 > end || ifd < tiff) return 1;
    const unsigned entries = readUnsigned(bytes, ifd, 2, big);
    for (unsigned i = 0; i < entries; ++i) {
        // The entries follow a two-byte count and take 12 bytes each, so entry 2 starts at ifd +
        // 26. The count comes from the file, hence the check of each entry against `end`.
        const std::size_t entry = ifd + 2 + 12 * static_cast<std::size_t>(i);
        if (entry + 12 > end) return 1;
        if (readUnsigned(bytes, entry, 2, big) != 0x0112) continue;
        const unsigned value = readUnsigned(bytes, entry + 8, 2, big);  // a SHORT, left-justified
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

int jpegOrientation(const std::string& bytes) {
    // Starts after the two bytes of the start-of-image marker. A segment is a two-byte marker,
    // then a length that counts its own two bytes: one at 2 with length 16 is followed by the next
    // at 20.
    for (std::size_t at = 2; at + 4 <= bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) return 1;
        const unsigned marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xDA || marker == 0xD9) return 1;  // the image data: no EXIF after it
        const std::size_t length = readUnsigned(bytes, at + 2, 2, true);
        if (length < 2 || at + 2 + length > bytes.size()) return 1;
        // 16 is the least that holds the length (2), the Exif identifier (6) and a TIFF header
        // (8). Another APP1 segment, such as XMP, fails the comparison and is stepped over.
        if (marker == 0xE1 && length >= 16 &&
            bytes.compare(at + 4, 6, std::string("Exif\0\0", 6)) == 0)
            return tiffOrientation(bytes, at + 10, at + 2 + length);
        at += 2 + length;
    }
    return 1;
}

int pngOrientation(const std::string& bytes) {
    // Chunks follow the 8-byte signature, each with 12 bytes around its data: length, type and
    // checksum. A header chunk of 13 data bytes at 8 puts the next at 33.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::size_t length = readUnsigned(bytes, at, 4, true);
        if (at + 12 + length > bytes.size()) return 1;
        const std::string type = bytes.substr(at + 4, 4);
        // A PNG's chunk holds the TIFF structure directly, without the identifier that precedes it
        // in a JPEG.
        if (type == "eXIf") return tiffOrientation(bytes, at + 8, at + 8 + length);
        if (type == "IEND") return 1;
        at += 12 + length;
    }
    return 1;
}

using Pixbuf = GObjectOwner<GdkPixbuf>;

Pixbuf decoded(const std::string& bytes, const std::string& name) {
    const GObjectOwner<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    GError* raw = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                                      bytes.size(), &raw);
    // The loader must be closed before it is released, even after a failed write. That write has
    // already filled `raw`, and GLib does not allow an error to be set over another, so close then
    // gets no place for one.
    ok = gdk_pixbuf_loader_close(loader.get(), ok ? &raw : nullptr) && ok;
    const ErrorOwner error(raw);
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    if (!pixbuf)
        throw UserError(name + ": the image cannot be decoded" +
                        (error ? std::string(": ") + error->message : std::string()));
    // The loader owns its pixbuf; this makes a new one that outlives it, with the four channels
    // that Pixels counts on.
    return Pixbuf(gdk_pixbuf_add_alpha(pixbuf, false, 0, 0, 0));
}

std::string pngBytes(GdkPixbuf* pixbuf, const std::string& name) {
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* raw = nullptr;
    const bool ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &raw, nullptr);
    const ErrorOwner error(raw);
    // Takes over the buffer before the check, so that it is freed on the throw as well; g_free
    // accepts null.
    const std::unique_ptr<gchar, decltype(&g_free)> owned(buffer, &g_free);
    if (!ok) throw UserError(name + ": the image cannot be written as a PNG");
    return std::string(buffer, size);
}

// RGBA pixels of a pixbuf with alpha, as rows.
struct Pixels {
    // Borrowed from the pixbuf, which must outlive this; writing here changes the picture itself.
    guchar* data;
    int width, height, stride;
    guchar* at(int x, int y) const { return data + y * stride + x * 4; }
};

Pixels pixelsOf(GdkPixbuf* pixbuf) {
    return {gdk_pixbuf_get_pixels(pixbuf), gdk_pixbuf_get_width(pixbuf),
            gdk_pixbuf_get_height(pixbuf), gdk_pixbuf_get_rowstride(pixbuf)};
}

// A single border pixel with alpha below 255 is enough for false.
bool opaqueBorder(const Pixels& p) {
    for (int x = 0; x < p.width; ++x)
        if (p.at(x, 0)[3] != 255 || p.at(x, p.height - 1)[3] != 255) return false;
    for (int y = 0; y < p.height; ++y)
        if (p.at(0, y)[3] != 255 || p.at(p.width - 1, y)[3] != 255) return false;
    return true;
}

// A fully transparent pixel counts whatever its colour, so the fill can pass through it. Otherwise
// each channel is compared on its own: against white, 231 still matches and 230 does not.
bool isBackground(const guchar* pixel, const RgbColour& colour) {
    if (pixel[3] == 0) return true;
    return std::abs(pixel[0] - colour.red) <= kBackgroundTolerance &&
           std::abs(pixel[1] - colour.green) <= kBackgroundTolerance &&
           std::abs(pixel[2] - colour.blue) <= kBackgroundTolerance;
}

// Every background pixel reached from the border through background pixels made transparent.
void removeBackground(const Pixels& p, const RgbColour& colour) {
    // A stack of its own instead of recursion, whose depth could grow with the number of pixels.
    std::vector<std::pair<int, int>> pending;
    auto reach = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
        guchar* pixel = p.at(x, y);
        if (pixel[3] == 0 && pixel[0] == 1) return;  // reached already
        if (!isBackground(pixel, colour)) return;
        // Red 1 with alpha 0 marks a pixel as reached. Alpha alone would not do: a cleared pixel
        // still counts as background, and neighbours would put each other back on the stack
        // without end.
        pixel[0] = 1;
        pixel[3] = 0;
        pending.emplace_back(x, y);
    };
    for (int x = 0; x < p.width; ++x) reach(x, 0), reach(x, p.height - 1);
    for (int y = 0; y < p.height; ++y) reach(0, y), reach(p.width - 1, y);
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        // Diagonal neighbours are left out, so an outline joined only at its corners still holds
        // the fill back, and background colour enclosed by the design stays.
        reach(x + 1, y), reach(x - 1, y), reach(x, y + 1), reach(x, y - 1);
    }
}

// "white" for a near-white pixel, else its "#rrggbb".
std::string colourName(const guchar* pixel) {
    // Removing white also takes these pixels: 240 is 15 from 255, within the tolerance.
    if (pixel[0] >= 240 && pixel[1] >= 240 && pixel[2] >= 240) return "white";
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", pixel[0], pixel[1], pixel[2]);
    return text;
}

// Prefixes are cut off, not resolved to namespaces: "svg:image" gives "image".
std::string_view localName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The image's href attribute: SVG 2's plain one wins over XLink's, as renderers read them.
pugi::xml_attribute hrefOf(pugi::xml_node image) {
    if (pugi::xml_attribute plain = image.attribute("href")) return plain;
    for (pugi::xml_attribute a = image.first_attribute(); a; a = a.next_attribute())
        if (localName(a.name()) == "href") return a;
    return {};
}

std::string base64(const std::string& bytes) {
    const std::unique_ptr<gchar, decltype(&g_free)> text(
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), &g_free);
    return text.get();
}

// What the cut line is traced from for one picture: a data: URL of its pixels with the background
// removed, or "" to trace the picture itself (told when its border is opaque).
std::string tracedHref(const std::string& bytes, const std::string& name,
                       const RasterTracing& tracing, std::vector<std::string>& notes) {
    const Pixbuf pixbuf = decoded(bytes, name);
    const Pixels pixels = pixelsOf(pixbuf.get());
    if (tracing.removeBackground) {
        removeBackground(pixels, *tracing.removeBackground);
        return "data:image/png;base64," + base64(pngBytes(pixbuf.get(), name));
    }
    if (opaqueBorder(pixels)) {
        // The top left pixel stands for the background in the suggestion, in a form that
        // parseColour reads.
        const std::string colour = colourName(pixels.at(0, 0));
        notes.push_back(name +
                        " has no transparency: its cut line is the image's rectangle; "
                        "--remove-background " +
                        colour + " cuts around what is not " + colour);
    }
    return "";
}

}  // namespace

int exifOrientation(const std::string& bytes) {
    if (bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8)
        return jpegOrientation(bytes);
    if (bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return pngOrientation(bytes);
    return 1;
}

std::string uprightPng(const std::string& bytes, int orientation, const std::string& name) {
    const Pixbuf pixbuf = decoded(bytes, name);
    // The library turns a picture as its "orientation" option says, as viewers do.
    gdk_pixbuf_remove_option(pixbuf.get(), "orientation");
    // The library ignores a new value for an option that is already set, which is why the old one
    // has to go first.
    gdk_pixbuf_set_option(pixbuf.get(), "orientation", std::to_string(orientation).c_str());
    const Pixbuf upright(gdk_pixbuf_apply_embedded_orientation(pixbuf.get()));
    return pngBytes(upright.get(), name);
}

std::optional<RgbColour> parseColour(const std::string& text) {
    const std::string name = lowerCase(trimmed(text));
    if (name == "white") return RgbColour{255, 255, 255};
    if (name == "black") return RgbColour{0, 0, 0};
    // Checking the digits here means std::stoi below cannot throw.
    if (name.empty() || name[0] != '#' || (name.size() != 4 && name.size() != 7) ||
        name.find_first_not_of("0123456789abcdef", 1) != std::string::npos)
        return std::nullopt;
    auto channel = [&](int index) {
        // Times 17 doubles the digit: "a" is 10, giving 170, which is 0xaa.
        if (name.size() == 4)
            return static_cast<unsigned char>(std::stoi(name.substr(1 + index, 1), nullptr, 16) *
                                              17);
        return static_cast<unsigned char>(std::stoi(name.substr(1 + 2 * index, 2), nullptr, 16));
    };
    return RgbColour{channel(0), channel(1), channel(2)};
}

std::string artworkForTracing(const std::string& artworkText, const std::string& sheetName,
                              const RasterTracing& tracing, std::vector<std::string>& notes) {
    pugi::xml_document document;
    // Whitespace between elements is kept, so that saving does not alter the text's spacing. Text
    // that does not parse is returned as it came.
    if (!document.load_buffer(artworkText.data(), artworkText.size(),
                              pugi::parse_default | pugi::parse_ws_pcdata))
        return artworkText;
    const std::string sheetFolder = sheetFolderOf(sheetName);
    bool changed = false;
    std::map<std::string, std::string> traced;  // each link, and what replaces it ("": itself)
    std::vector<pugi::xml_node> pending = {document.document_element()};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        // Pushed last to first, so that the stack yields elements in document order and the notes
        // follow it.
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            if (child.type() == pugi::node_element) pending.push_back(child);
        if (localName(node.name()) != "image") continue;
        pugi::xml_attribute href = hrefOf(node);
        const std::string link(trimmed(href.value()));
        // Links within the document name no picture to read.
        if (link.empty() || link[0] == '#') continue;
        // A picture shown many times (a sheet of one sticker) is decoded once.
        const auto [done, fresh] = traced.try_emplace(link);
        if (fresh) {
            // An embedded picture's link is its whole data, so messages name the sheet instead.
            const bool embedded = lowerCase(link.substr(0, 5)) == "data:";
            done->second = tracedHref(imageBytes(link, sheetFolder, sheetName),
                                      embedded ? sheetName : link, tracing, notes);
        }
        if (!done->second.empty()) {
            href.set_value(done->second.c_str());
            changed = true;
        }
    }
    if (!changed) return artworkText;
    std::ostringstream text;
    document.save(text, "", pugi::format_raw);
    return text.str();
}

}  // namespace tarnis::cli
