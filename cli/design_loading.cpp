/*
 * Turns a design file into a LoadedDesign: one nested <svg> element as text, sized in points at
 * the origin, ready to be put on a sheet. loadDesign tells the kind by the file's bytes; a PNG or
 * JPEG is wrapped as an embedded image, while a PDF page has its cut lines taken out, is drawn to
 * SVG and then goes the way of an SVG file. On that way the linked images are embedded, the style
 * sheets applied, the cut lines collected and the ids prefixed, in that order. resizeDesign
 * rescales a design already loaded, and the last functions wrap elements into a whole sheet
 * document whose user unit is the point.
 */
#include "design_loading.h"

#include <cairo-svg.h>
#include <poppler.h>
#include <pugixml.hpp>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>

#include "design_styles.h"
#include "file_kinds.h"
#include "files.h"
#include "library_owners.h"
#include "raster_images.h"
#include "sheet_images.h"
#include "spot_cut_lines.h"
#include "svg_number.h"
#include "svg_sheet.h"
#include "svg_units.h"
#include "svg_viewport.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// Reads an unsigned number stored high byte first: 00 00 01 2C gives 300. It checks no bounds, so
// the caller makes sure that `at + count` lies within the bytes, and `count` is at most 4 for the
// value to fit.
unsigned readBig(const std::string& bytes, std::size_t at, int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Each group of three bytes becomes four digits of six bits; a short last group is filled up with
// zero bits.
std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // A group of n bytes fills n + 1 digits and the rest is padding. The single byte 4D gives
        // the six-bit values 19 and 16, written "TQ==".
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// The viewBox repeats the image's width and height in the same text, with x and y at 0 and no
// aspect ratio kept. The print PDF's pictureHref recognises a picture design by just this shape,
// so a change here must be made there too, or pictures are no longer placed from their own data.
std::string imageElement(const std::string& mime, const std::string& bytes, const page_size& size) {
    const std::string w = formatNumber(size.width), h = formatNumber(size.height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
           " width=\"" +
           w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
           "\"><image x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h +
           "\" preserveAspectRatio=\"none\" xlink:href=\"data:" + mime + ";base64," +
           base64(bytes) + "\"/></svg>";
}

// Pixels to points, 72 to the inch: 600 pixels at 300 dpi are 144 points. A dpi of 0 means that
// the file states none, and the default stands in.
page_size pictureSize(const PictureFacts& facts) {
    const double dpi = facts.dpi > 0 ? facts.dpi : kDefaultPictureDpi;
    return {facts.width / dpi * 72, facts.height / dpi * 72};
}

using PdfDocument = GObjectOwner<PopplerDocument>;

PdfDocument openPdf(const std::string& path, const BytesOwner& data) {
    GError* rawError = nullptr;
    PdfDocument document(poppler_document_new_from_bytes(data.get(), nullptr, &rawError));
    // Takes charge of poppler's error before the document is tested, since the message is still
    // needed in the throw below.
    const ErrorOwner error(rawError);
    if (!document)
        throw UserError(path + " cannot be read as a PDF" +
                        (error ? std::string(": ") + error->message : std::string()));
    if (poppler_document_get_n_pages(document.get()) < 1) throw UserError(path + " has no page");
    return document;
}

// A page of a PDF (from 1) as an SVG document, drawn by poppler through cairo's SVG surface.
std::string pdfPage(const std::string& path, PopplerDocument* document, int number) {
    const std::string name = designName(path, number);
    const GObjectOwner<PopplerPage> page(poppler_document_get_page(document, number - 1));
    if (!page) throw UserError(name + " cannot be read");
    double width = 0, height = 0;
    poppler_page_get_size(page.get(), &width, &height);
    if (!(width > 0 && height > 0)) throw UserError(name + " has no size");
    std::string svg;
    {
        // Cairo hands the SVG over piece by piece, and appendToString gathers the pieces in `svg`,
        // which is declared first so that it outlives the surface writing to it.
        const SurfaceOwner surface(
            cairo_svg_surface_create_for_stream(appendToString, &svg, width, height));
        {
            // The inner block lets go of the context before the surface is finished.
            const ContextOwner context(cairo_create(surface.get()));
            poppler_page_render_for_printing(page.get(), context.get());
        }
        // Finishing writes out what cairo still holds, so `svg` is complete only after this call,
        // and the status is read after it to catch a failure in that last writing too.
        cairo_surface_finish(surface.get());
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            throw UserError(name + " could not be drawn");
    }
    return svg;
}

// The root's width or height in points. A percentage is relative to something outside the design,
// so it counts as not given and svgDesign falls back on the viewBox.
std::optional<double> rootLength(const pugi::xml_node& root, const char* name) {
    const std::optional<Length> length = parseLength(root.attribute(name).value());
    if (!length || length->unit == LengthUnit::percent) return std::nullopt;
    return lengthInPoints(*length);
}

// Every id given the prefix, and every reference to one ("#id", "url(#id)") changed with it.
void prefixIds(pugi::xml_node root, const std::string& prefix) {
    // Old id to new. The first pass fills it for the whole tree before the second changes a
    // reference, because a reference may stand before the element it names.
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
        // Pushed last to first, so that the stack gives the children back in document order.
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
                // The name runs up to a character that ends it in a url(), a list or a style. With
                // the prefix "d1-" and an id "a", "url(#a)" becomes "url(#d1-a)". A name not among
                // the ids, such as a colour's "ff0000", is written back unchanged.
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

// Why a file is no design: what it holds, and the verb a job file belongs to.
std::string notADesign(const std::string& path) {
    const std::optional<std::string> held = describedKind(path);
    std::string text = path + " cannot be read as an SVG, PNG, JPEG or PDF file";
    if (held) text = path + " holds " + *held + ", not a design (an SVG, PNG, JPEG or PDF file)";
    // Compared with describedKind's exact wording: if that changes, this hint silently disappears.
    if (held && *held == "a job file (HPGL)")
        text += ": a job file is the plotter's, which `tarnis cut` writes from a sheet";
    return text;
}

// "design.svg:12: <image id="photo">", as a sheet's messages name an element.
std::string elementWhere(const pugi::xml_node& element, const std::string& path,
                         const LineIndex& lines) {
    std::string text = path;
    // The offset counts from the start of the buffer that was parsed, so `lines` must be made from
    // that same text for the line number to be right.
    if (const std::optional<std::size_t> line = lines.line(element.offset_debug()))
        text += ":" + std::to_string(*line);
    text += ": <" + std::string(element.name());
    if (const pugi::xml_attribute id = element.attribute("id"))
        text += " id=\"" + std::string(id.value()) + "\"";
    return text + ">";
}

// Whether an attribute names an image's reference: SVG 2's href or XLink's under any prefix.
bool isHref(const pugi::xml_attribute& a) {
    const std::string name = a.name();
    // The size test asks for a prefix before the colon: "xlink:href" passes, a bare ":href" does
    // not.
    return name == "href" || (name.size() > 5 && name.compare(name.size() - 5, 5, ":href") == 0);
}

// Every linked image of the design read from the design's folder and carried in the element
// itself: the sheet it is placed on lies elsewhere, where the link would lead nowhere.
void embedLinkedImages(pugi::xml_node root, const std::string& path, const std::string& text) {
    std::optional<LineIndex> lines;  // made when the design has an image
    // An image the design shows many times is read and decoded once.
    std::map<std::string, std::string> embedded;
    std::vector<pugi::xml_node> pending{root};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            if (child.type() == pugi::node_element) pending.push_back(child);
        const std::string name = node.name();
        // Without a colon, find gives npos, and npos + 1 wraps round to 0, so the whole name is
        // compared; "svg:image" is compared as "image".
        if (name != "image" && name.substr(name.find(':') + 1) != "image") continue;
        // SVG 2's plain href wins over XLink's, as renderers read them: the one read is kept.
        pugi::xml_attribute read;
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            if (isHref(a) && (!read || std::string(a.name()) == "href")) read = a;
        if (!read) continue;
        if (!lines) lines.emplace(text);
        const std::string href(trimmedText(read.value()));
        // The trimmed link is the key, so that links differing only in outer blanks share one
        // entry. A message from embeddedImage therefore names the first element that shows the
        // image.
        auto found = embedded.find(href);
        if (found == embedded.end())
            found =
                embedded.emplace(href, embeddedImage(href, path, elementWhere(node, path, *lines)))
                    .first;
        read.set_value(found->second.c_str());
    }
}

// An SVG design as a nested viewport of its page size in points at the origin.
LoadedDesign svgDesign(const std::string& path, const std::string& text,
                       const std::string& idPrefix, const std::vector<std::string>& cutSpots) {
    pugi::xml_document document;
    // White space between elements is kept as text, since it can matter in a design's text, as
    // between two <tspan>s.
    if (!document.load_buffer(text.data(), text.size(),
                              pugi::parse_default | pugi::parse_ws_pcdata))
        throw UserError(notADesign(path));
    pugi::xml_node root = document.document_element();
    const std::string name = root.name();
    if (name != "svg" && name.substr(name.find(':') + 1) != "svg")
        throw UserError(path + " is no SVG document: its root is <" + name + ">");
    if (name != "svg")
        throw UserError(path + ": an SVG document with prefixed element names is not taken");
    std::optional<ViewBox> viewBox;
    if (pugi::xml_attribute a = root.attribute("viewBox")) viewBox = parseViewBox(a.value());
    std::optional<double> width = rootLength(root, "width"), height = rootLength(root, "height");
    // Without a length the viewBox's units are taken as CSS pixels, 96 to the inch against 72
    // points: a viewBox 400 wide gives 300 points. Width and height fall back separately.
    if (!width && viewBox) width = viewBox->width * 0.75;
    if (!height && viewBox) height = viewBox->height * 0.75;
    // Written as !(x > 0) so that a NaN is refused along with zero and negative lengths.
    if (!width || !height || !(*width > 0) || !(*height > 0) || !std::isfinite(*width) ||
        !std::isfinite(*height))
        throw UserError(path + " has no page size: give its <svg> a width and a height");
    // The root's size is about to be restated in points, so a design without a usable viewBox gets
    // one in its old pixels: 300 points wide gives a viewBox 400 wide. Without it the drawing
    // would come out a third too large.
    if (!viewBox) {
        root.remove_attribute("viewBox");
        root.append_attribute("viewBox").set_value(
            ("0 0 " + formatNumber(*width / 0.75) + " " + formatNumber(*height / 0.75)).c_str());
    }
    // The element will stand inside a sheet whose user unit is the point, so its size is written
    // as plain numbers without a unit. The x and y go because it belongs at the origin;
    // readDefinition, for the print PDF's forms, turns down a drawing that has either, or a size
    // with a unit.
    root.remove_attribute("width");
    root.remove_attribute("height");
    root.remove_attribute("x");
    root.remove_attribute("y");
    root.append_attribute("width").set_value(formatNumber(*width).c_str());
    root.append_attribute("height").set_value(formatNumber(*height).c_str());
    if (!root.attribute("xmlns")) root.append_attribute("xmlns").set_value(kSvgNamespace);
    // Before the ids change: the style sheets' selectors and the messages name them as the
    // design does.
    embedLinkedImages(root, path, text);
    applyDesignStyleSheets(root, path);
    const SpotCutPaths spot = takeSpotCutPathsFromSvg(root, path, {*width, *height}, cutSpots);
    prefixIds(root, idPrefix);
    std::ostringstream element;
    root.print(element, "", pugi::format_raw);
    // The values are matched to LoadedDesign's fields by position, so the order of its fields
    // matters here.
    return {path, {*width, *height}, element.str(), spotCutRings(spot, path), spot.spotName};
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
        // Orientations 5 to 8 lay the picture on its side: 4000 by 3000 pixels are 3000 by 4000
        // once upright. The page size below is worked out from the swapped numbers.
        if (orientation >= 5) std::swap(facts.width, facts.height);  // a quarter turn
    }
    const page_size size = pictureSize(facts);
    LoadedDesign design;
    design.path = path;
    design.size = size;
    design.element = imageElement(mime, picture, size);
    design.raster = true;
    // Stays 0 when the file states no resolution, although the size was then worked out with the
    // default.
    design.statedDpi = facts.dpi;
    return design;
}

}  // namespace

// Gives the design a new width in points and keeps its proportions. The viewBox is left alone, so
// the drawing scales by itself. A design of 200 by 100 made 300 wide becomes 150 high, and a cut
// line's point (10, 20) moves to (15, 30).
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
    // The customer's own cut lines are drawn with the design: they scale with it.
    const double scale = size.width / design.size.width;
    for (outline::Ring& ring : design.spotCutLines)
        for (point& p : ring) p = {p.x * scale, p.y * scale};
    // Set last, because the height and the scale above are both worked out from the old size.
    design.size = size;
}

// Reads size and resolution from the PNG's chunks without decoding the image. `facts` holds a
// usable result only when this returns true. The 33 bytes asked for are the 8 of the signature and
// the 25 of the whole IHDR chunk, so the reads at 16 and 20 stay inside.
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
        // The unit byte follows two 4-byte densities, of which the horizontal one is used. Only
        // unit 1, the metre, gives a resolution: 11811 pixels per metre times 0.0254 is about 300
        // dpi. With another unit the numbers are merely a ratio, and dpi stays 0.
        if (type == "pHYs" && length == 9 && at + 17 <= bytes.size() &&
            static_cast<unsigned char>(bytes[at + 16]) == 1)
            facts.dpi = readBig(bytes, at + 8, 4) * 0.0254;
        at += 12 + length;
    }
    return facts.width > 0 && facts.height > 0;
}

// Walks the JPEG's segments up to the frame header, which holds the size, and picks up the JFIF
// density if it comes earlier. A broken segment, or an end without a frame header, gives false.
bool jpegFacts(const std::string& bytes, PictureFacts& facts) {
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8)
        return false;
    // loadDesign passes the same facts that pngFacts was tried on, so they start afresh here.
    facts = {};
    for (std::size_t at = 2; at + 4 <= bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) return false;
        const unsigned marker = static_cast<unsigned char>(bytes[at + 1]);
        // These markers stand alone, with no length after them. An FF after an FF is filling, so
        // only one byte is skipped and the second may begin the real marker.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 ||
            marker == 0xFF) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        // The length counts its own two bytes but not the marker's, so less than 2 is impossible
        // and the next segment begins at 2 + length.
        const std::size_t length = readBig(bytes, at + 2, 2);
        if (length < 2 || at + 2 + length > bytes.size()) return false;
        // The name is compared with its closing zero byte, which is why the string is given its
        // length. Unit 1 is dots per inch and unit 2 dots per centimetre, so 118 becomes 299.72
        // dpi; unit 0 gives only a ratio and leaves dpi at 0.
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
            // After the length comes one byte of sample precision, then the height, and only then
            // the width.
            facts.height = static_cast<int>(readBig(bytes, at + 5, 2));
            facts.width = static_cast<int>(readBig(bytes, at + 7, 2));
            return facts.width > 0 && facts.height > 0;
        }
        at += 2 + length;
    }
    return false;
}

// A page of 0 stands for a design that is no PDF page, and gives the path alone; otherwise
// "cards.pdf page 2".
std::string designName(const std::string& path, int page) {
    return page > 0 ? path + " page " + std::to_string(page) : path;
}

std::string designName(const LoadedDesign& design) {
    return designName(design.path, design.page);
}

// Returns 0 only for a file that does not begin as a PDF. A PDF that cannot be read or has no page
// throws from openPdf instead.
int pdfPageCount(const std::string& path) {
    const std::string bytes = readFile(path);
    if (bytes.compare(0, 5, "%PDF-") != 0) return 0;
    const BytesOwner data(g_bytes_new(bytes.data(), bytes.size()));
    return poppler_document_get_n_pages(openPdf(path, data).get());
}

// Loads one design. `page` counts from 1 and may be given only for a PDF, whose first page is
// taken without it. `idPrefix` must differ between designs put in one sheet, or their ids could
// clash. Whatever is neither PNG, JPEG nor PDF is tried as an SVG, so svgDesign is where an
// unknown file is refused.
LoadedDesign loadDesign(const std::string& path, const std::string& idPrefix,
                        std::optional<int> page, const std::vector<std::string>& cutSpots) {
    const std::string bytes = readFile(path);
    if (bytes.empty()) throw UserError(path + " is empty");
    const bool pdf = bytes.compare(0, 5, "%PDF-") == 0;
    if (page && !pdf)
        throw UserError(path + "#" + std::to_string(*page) +
                        ": only a PDF has pages to choose from");
    PictureFacts facts;
    if (pngFacts(bytes, facts)) return rasterDesign(path, "image/png", bytes, facts);
    if (jpegFacts(bytes, facts)) return rasterDesign(path, "image/jpeg", bytes, facts);
    if (!pdf) return svgDesign(path, bytes, idPrefix, cutSpots);
    // The cut lines come out of the pages before they are drawn, so that they never print.
    const SpotCutPdf spot = takeSpotCutPathsFromPdf(path, bytes, cutSpots);
    // The document is opened from the bytes without the cut lines, not from those read from the
    // file.
    const BytesOwner data(g_bytes_new(spot.bytes.data(), spot.bytes.size()));
    const PdfDocument document = openPdf(path, data);
    const int pages = poppler_document_get_n_pages(document.get());
    const int number = page.value_or(1);
    if (number < 1 || number > pages)
        throw UserError(path + " has " + std::to_string(pages) + (pages == 1 ? " page" : " pages") +
                        ": there is no page " + std::to_string(number));
    // No spot names are passed on, as the cut lines were already taken from the PDF itself; they
    // are added to the design below.
    LoadedDesign design = svgDesign(path, pdfPage(path, document.get(), number), idPrefix, {});
    design.page = number;
    const std::size_t index = static_cast<std::size_t>(number - 1);
    // The pages found count from 0 and the list may be shorter than the document, so the index is
    // checked first. A page without cut paths leaves the design's fields as svgDesign set them.
    if (index < spot.pages.size() && !spot.pages[index].paths.empty()) {
        design.spotCutLines = spotCutRings(spot.pages[index], designName(design));
        design.spotName = spot.pages[index].spotName;
    }
    return design;
}

// The size in pt and the viewBox carry the same numbers, which makes one user unit one point: 612
// wide gives width="612pt" and a viewBox 612 wide. pointsAsUserUnits relies on this when copies
// are placed as forms. The <svg> is left open for sheetDocumentEnd to close.
std::string sheetDocumentStart(const page_size& page) {
    const std::string w = formatNumber(page.width), h = formatNumber(page.height);
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
           "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:inkscape=\"" +
           kInkscapeNamespace + "\" xmlns:sodipodi=\"" + kSodipodiNamespace + "\" width=\"" + w +
           "pt\" height=\"" + h + "pt\" viewBox=\"0 0 " + w + " " + h + "\">\n";
}

std::string sheetDocumentEnd() {
    return "</svg>\n";
}

// The body goes in as it is, so it must be well-formed markup already; it may use the xlink,
// inkscape and sodipodi prefixes, which the start declares.
std::string sheetDocument(const page_size& page, const std::string& body) {
    return sheetDocumentStart(page) + body + sheetDocumentEnd();
}

// A sheet just the size of the design, with its element in a single layer; the element lies at the
// origin and so fills the page.
std::string designSheetText(const LoadedDesign& design) {
    return sheetDocument(
        design.size, "<g inkscape:groupmode=\"layer\" inkscape:label=\"design\" id=\"design\">" +
                         design.element + "</g>\n");
}

}  // namespace tarnis::cli
