// A picture of the sheet: the page box and what prints on it (visible, printable layers), one SVG
// group per layer titled with the layer's title.
#include <cstdio>
#include <sstream>
#include <string>

#include "geometry.h"
#include "host.h"

namespace hostsim {
namespace {

// Builds an SVG string for a document: the sheet writer draws the page box, then walks the printed
// layers and passes each art object to an emitter that calls itself for groups. Small formatters
// turn numbers, points, colours, paint and text into attribute strings on the way. Nothing is
// shared between calls but the output stream handed down. Art coordinates go through one number
// formatter with three decimals, so 12.5 comes out as 12.500.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// SVG's y grows down the page, the document's up: y is negated.
std::string point(Point p) {
    return number(p.x) + "," + number(-p.y);
}

// A plain conversion for the picture; no colour management.
std::string rgb(const Cmyk& c) {
    // Inks are percentages, and black darkens all three channels by one factor: ink 50 with black
    // 20 gives 255 * 0.5 * 0.8 = 102. The cast truncates, so 0.5 is added first to round to the
    // nearest integer.
    auto channel = [&c](double ink) {
        const double value = 255 * (1 - ink / 100) * (1 - c.black / 100);
        return std::to_string(static_cast<int>(value + 0.5));
    };
    return "rgb(" + channel(c.cyan) + "," + channel(c.magenta) + "," + channel(c.yellow) + ")";
}

std::string escaped(const std::string& text) {
    std::string result;
    // Going byte by byte keeps UTF-8 whole, since no byte of a multi-byte character equals one of
    // these ASCII signs.
    for (char c : text) {
        switch (c) {
            case '<':
                result += "&lt;";
                break;
            case '>':
                result += "&gt;";
                break;
            case '&':
                result += "&amp;";
                break;
            case '"':
                result += "&quot;";
                break;
            default:
                result += c;
        }
    }
    return result;
}

std::string pathData(const Art& path) {
    // The next line reads the first anchor, so an empty path has to leave here.
    if (path.anchors.empty()) return {};
    std::string data = "M" + point(path.anchors[0].anchor);
    // The index runs up to the last anchor, so a closing segment back to the first can be written
    // too; an index without a segment adds nothing. The cubic's p0 is left out because SVG starts
    // each curve at the current point.
    for (int j = 0; j < static_cast<int>(path.anchors.size()); ++j) {
        if (auto cubic = segmentOf(path, j)) {
            data += " C" + point(cubic->p1) + " " + point(cubic->p2) + " " + point(cubic->p3);
        }
    }
    return path.closed ? data + " Z" : data;
}

std::string paint(const PaintStyle& style) {
    // SVG fills with black when the attribute is absent, so "none" must be spelled out. An absent
    // stroke already means no stroke.
    std::string attributes = " fill=\"" + (style.fill ? rgb(style.fillColor) : "none") + "\"";
    if (style.stroke) {
        attributes += " stroke=\"" + rgb(style.strokeColor) + "\" stroke-width=\"" +
                      number(style.strokeWidth) + "\"";
    }
    return attributes;
}

void appendArt(const Art& art, std::ostream& out) {
    switch (art.kind) {
        case ArtKind::path:
            out << "<path d=\"" << pathData(art) << "\"" << paint(art.style) << "/>\n";
            break;
        case ArtKind::compoundPath: {
            std::string data;
            // All members go into one path element, so the fill rule sees them together and an
            // inner member that runs the other way round leaves a hole. The paint is the compound
            // path's own, not its members'.
            for (const Art& child : art.children) data += pathData(child) + " ";
            out << "<path d=\"" << data << "\"" << paint(art.style) << "/>\n";
            break;
        }
        case ArtKind::group:
            out << "<g>\n";
            for (const Art& child : art.children) appendArt(child, out);
            out << "</g>\n";
            break;
        case ArtKind::pointText:
            out << "<text x=\"" << number(art.textAnchor.x) << "\" y=\""
                << number(-art.textAnchor.y) << "\" font-family=\"Helvetica\" font-size=\""
                << number(kTextSize) << "\" fill=\"" << rgb(art.style.fillColor) << "\">"
                << escaped(utf8FromUtf16(art.text)) << "</text>\n";
            break;
    }
}

}  // namespace

std::string writeSheetSvg(const Document& document) {
    std::ostringstream out;
    const std::string width = number(document.width), height = number(document.height);
    // The same numbers serve as the size in points and as the viewBox, which makes one SVG unit
    // one point.
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "pt\" height=\""
        << height << "pt\" viewBox=\"0 0 " << width << " " << height << "\">\n";
    out << "<rect x=\"0\" y=\"0\" width=\"" << width << "\" height=\"" << height
        << "\" fill=\"white\" stroke=\"rgb(160,160,160)\" stroke-width=\"0.5\"/>\n";
    // SVG paints later elements over earlier ones, so the order of this list is the stacking order
    // in the picture.
    for (const Layer* layer : printedLayers(document)) {
        out << "<g>\n<title>" << escaped(utf8FromUtf16(layer->title)) << "</title>\n";
        for (const Art& art : layer->art) appendArt(art, out);
        out << "</g>\n";
    }
    out << "</svg>\n";
    return out.str();
}

}  // namespace hostsim
