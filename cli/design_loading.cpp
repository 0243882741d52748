#include "design_loading.h"

#include <cairo-svg.h>
#include <poppler.h>
#include <pugixml.hpp>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>

#include "design_styles.h"
#include "files.h"
#include "library_owners.h"
#include "raster_images.h"
#include "svg_number.h"
#include "svg_sheet.h"
#include "svg_units.h"
#include "svg_viewport.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

unsigned readBig(const std::string& bytes, std::size_t at, int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

std::string imageElement(const std::string& mime, const std::string& bytes, const page_size& size) {
    const std::string w = formatNumber(size.width), h = formatNumber(size.height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
           " width=\"" +
           w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
           "\"><image x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h +
           "\" preserveAspectRatio=\"none\" xlink:href=\"data:" + mime + ";base64," +
           base64(bytes) + "\"/></svg>";
}

page_size pictureSize(const PictureFacts& facts) {
    const double dpi = facts.dpi > 0 ? facts.dpi : kDefaultPictureDpi;
    return {facts.width / dpi * 72, facts.height / dpi * 72};
}

// The first page of a PDF as an SVG document, drawn by poppler through cairo's SVG surface.
std::string pdfFirstPage(const std::string& path, const std::string& bytes) {
    const BytesOwner data(g_bytes_new(bytes.data(), bytes.size()));
    GError* rawError = nullptr;
    const GObjectOwner<PopplerDocument> document(
        poppler_document_new_from_bytes(data.get(), nullptr, &rawError));
    const ErrorOwner error(rawError);
    if (!document)
        throw UserError(path + " cannot be read as a PDF" +
                        (error ? std::string(": ") + error->message : std::string()));
    if (poppler_document_get_n_pages(document.get()) < 1) throw UserError(path + " has no page");
    const GObjectOwner<PopplerPage> page(poppler_document_get_page(document.get(), 0));
    if (!page) throw UserError(path + ": its first page cannot be read");
    double width = 0, height = 0;
    poppler_page_get_size(page.get(), &width, &height);
    if (!(width > 0 && height > 0)) throw UserError(path + ": its first page has no size");
    std::string svg;
    {
        const SurfaceOwner surface(
            cairo_svg_surface_create_for_stream(appendToString, &svg, width, height));
        {
            const ContextOwner context(cairo_create(surface.get()));
            poppler_page_render_for_printing(page.get(), context.get());
        }
        cairo_surface_finish(surface.get());
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            throw UserError(path + ": its first page could not be drawn");
    }
    return svg;
}

std::optional<double> rootLength(const pugi::xml_node& root, const char* name) {
    const std::optional<Length> length = parseLength(root.attribute(name).value());
    if (!length || length->unit == LengthUnit::percent) return std::nullopt;
    return lengthInPoints(*length);
}

// Every id given the prefix, and every reference to one ("#id", "url(#id)") changed with it.
void prefixIds(pugi::xml_node root, const std::string& prefix) {
    std::map<std::string, std::string> renamed;
    std::vector<pugi::xml_node> stack{root};
    std::vector<pugi::xml_node> elements;
    while (!stack.empty()) {
        pugi::xml_node node = stack.back();
        stack.pop_back();
        if (node.type() != pugi::node_element) continue;
        elements.push_back(node);
        if (pugi::xml_attribute id = node.attribute("id")) {
            const std::string fresh = prefix + id.value();
            renamed[id.value()] = fresh;
            id.set_value(fresh.c_str());
        }
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            stack.push_back(child);
    }
    for (pugi::xml_node element : elements)
        for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
            if (std::string(a.name()) == "id") continue;
            std::string value = a.value();
            if (value.find('#') == std::string::npos) continue;
            std::string out;
            for (std::size_t i = 0; i < value.size();) {
                if (value[i] != '#') {
                    out += value[i++];
                    continue;
                }
                std::size_t end = i + 1;
                while (end < value.size() && value[end] != ')' && value[end] != ' ' &&
                       value[end] != ';' && value[end] != '"' && value[end] != '\'' &&
                       value[end] != ',')
                    ++end;
                const auto found = renamed.find(value.substr(i + 1, end - i - 1));
                out += '#';
                out += found != renamed.end() ? found->second : value.substr(i + 1, end - i - 1);
                i = end;
            }
            a.set_value(out.c_str());
        }
}

// An SVG design as a nested viewport of its page size in points at the origin.
LoadedDesign svgDesign(const std::string& path, const std::string& text,
                       const std::string& idPrefix) {
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(),
                              pugi::parse_default | pugi::parse_ws_pcdata))
        throw UserError(path + " cannot be read as an SVG, PNG, JPEG or PDF file");
    pugi::xml_node root = document.document_element();
    const std::string name = root.name();
    if (name != "svg" && name.substr(name.find(':') + 1) != "svg")
        throw UserError(path + " is no SVG document: its root is <" + name + ">");
    if (name != "svg")
        throw UserError(path + ": an SVG document with prefixed element names is not taken");
    std::optional<ViewBox> viewBox;
    if (pugi::xml_attribute a = root.attribute("viewBox")) viewBox = parseViewBox(a.value());
    std::optional<double> width = rootLength(root, "width"), height = rootLength(root, "height");
    if (!width && viewBox) width = viewBox->width * 0.75;
    if (!height && viewBox) height = viewBox->height * 0.75;
    if (!width || !height || !(*width > 0) || !(*height > 0) || !std::isfinite(*width) ||
        !std::isfinite(*height))
        throw UserError(path + " has no page size: give its <svg> a width and a height");
    if (!viewBox) {
        root.remove_attribute("viewBox");
        root.append_attribute("viewBox").set_value(
            ("0 0 " + formatNumber(*width / 0.75) + " " + formatNumber(*height / 0.75)).c_str());
    }
    root.remove_attribute("width");
    root.remove_attribute("height");
    root.remove_attribute("x");
    root.remove_attribute("y");
    root.append_attribute("width").set_value(formatNumber(*width).c_str());
    root.append_attribute("height").set_value(formatNumber(*height).c_str());
    if (!root.attribute("xmlns")) root.append_attribute("xmlns").set_value(kSvgNamespace);
    // Before the ids change: the style sheets' selectors name them as the design does.
    applyDesignStyleSheets(root, path);
    prefixIds(root, idPrefix);
    std::ostringstream element;
    root.print(element, "", pugi::format_raw);
    return {path, {*width, *height}, element.str()};
}

// A PNG or JPEG placed upright: turned as its EXIF orientation says, as every viewer shows it (the
// turned pixels are embedded, so that every renderer draws them so).
LoadedDesign rasterDesign(const std::string& path, std::string mime, const std::string& bytes,
                          PictureFacts facts) {
    const int orientation = exifOrientation(bytes);
    std::string picture = bytes;
    if (orientation != 1) {
        picture = uprightPng(bytes, orientation, path);
        mime = "image/png";
        if (orientation >= 5) std::swap(facts.width, facts.height);  // a quarter turn
    }
    const page_size size = pictureSize(facts);
    LoadedDesign design{path, size, imageElement(mime, picture, size)};
    design.raster = true;
    design.statedDpi = facts.dpi;
    return design;
}

}  // namespace

void resizeDesign(LoadedDesign& design, double width) {
    pugi::xml_document document;
    document.load_buffer(design.element.data(), design.element.size(),
                         pugi::parse_default | pugi::parse_ws_pcdata);
    pugi::xml_node root = document.document_element();
    const page_size size{width, design.size.height * width / design.size.width};
    root.attribute("width").set_value(formatNumber(size.width).c_str());
    root.attribute("height").set_value(formatNumber(size.height).c_str());
    std::ostringstream element;
    root.print(element, "", pugi::format_raw);
    design.element = element.str();
    design.size = size;
}

bool pngFacts(const std::string& bytes, PictureFacts& facts) {
    if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return false;
    facts.width = static_cast<int>(readBig(bytes, 16, 4));
    facts.height = static_cast<int>(readBig(bytes, 20, 4));
    facts.dpi = 0;
    // pHYs, when it comes before the image data, in pixels per metre.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::size_t length = readBig(bytes, at, 4);
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "IDAT" || type == "IEND") break;
        if (type == "pHYs" && length == 9 && at + 17 <= bytes.size() &&
            static_cast<unsigned char>(bytes[at + 16]) == 1)
            facts.dpi = readBig(bytes, at + 8, 4) * 0.0254;
        at += 12 + length;
    }
    return facts.width > 0 && facts.height > 0;
}

bool jpegFacts(const std::string& bytes, PictureFacts& facts) {
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8)
        return false;
    facts = {};
    for (std::size_t at = 2; at + 4 <= bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) return false;
        const unsigned marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 ||
            marker == 0xFF) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        const std::size_t length = readBig(bytes, at + 2, 2);
        if (length < 2 || at + 2 + length > bytes.size()) return false;
        if (marker == 0xE0 && length >= 14 &&
            bytes.compare(at + 4, 5, std::string("JFIF\0", 5)) == 0) {
            const unsigned units = static_cast<unsigned char>(bytes[at + 11]);
            const double x = readBig(bytes, at + 12, 2);
            if (units == 1) facts.dpi = x;
            if (units == 2) facts.dpi = x * 2.54;
        }
        // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC && length >= 7) {
            facts.height = static_cast<int>(readBig(bytes, at + 5, 2));
            facts.width = static_cast<int>(readBig(bytes, at + 7, 2));
            return facts.width > 0 && facts.height > 0;
        }
        at += 2 + length;
    }
    return false;
}

LoadedDesign loadDesign(const std::string& path, const std::string& idPrefix) {
    const std::string bytes = readFile(path);
    if (bytes.empty()) throw UserError(path + " is empty");
    PictureFacts facts;
    if (pngFacts(bytes, facts)) return rasterDesign(path, "image/png", bytes, facts);
    if (jpegFacts(bytes, facts)) return rasterDesign(path, "image/jpeg", bytes, facts);
    if (bytes.compare(0, 5, "%PDF-") == 0)
        return svgDesign(path, pdfFirstPage(path, bytes), idPrefix);
    return svgDesign(path, bytes, idPrefix);
}

std::string sheetDocument(const page_size& page, const std::string& body) {
    const std::string w = formatNumber(page.width), h = formatNumber(page.height);
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
           "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:inkscape=\"" +
           kInkscapeNamespace + "\" xmlns:sodipodi=\"" + kSodipodiNamespace + "\" width=\"" + w +
           "pt\" height=\"" + h + "pt\" viewBox=\"0 0 " + w + " " + h + "\">\n" + body + "</svg>\n";
}

std::string designSheetText(const LoadedDesign& design) {
    return sheetDocument(
        design.size, "<g inkscape:groupmode=\"layer\" inkscape:label=\"design\" id=\"design\">" +
                         design.element + "</g>\n");
}

}  // namespace tarnis::cli
