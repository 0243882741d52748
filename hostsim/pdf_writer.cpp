// The PDF of a document: one page of the document's size showing what the sheet prints (visible,
// printable layers), paths in DeviceCMYK, point text in Helvetica at its anchor.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry.h"
#include "host.h"

namespace hostsim {
namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string result = text;
    result.erase(result.find_last_not_of('0') + 1);
    if (result.back() == '.') result.pop_back();
    return result == "-0" ? "0" : result;
}

std::string point(Point p) {
    return number(p.x) + " " + number(p.y);
}

std::string colour(const Cmyk& c) {
    return number(c.cyan / 100) + " " + number(c.magenta / 100) + " " + number(c.yellow / 100) +
           " " + number(c.black / 100);
}

// The subpath of one path, in document coordinates (the page's transformation maps them).
void appendSubpath(const Art& path, std::ostream& out) {
    if (path.anchors.empty()) return;
    out << point(path.anchors[0].anchor) << " m\n";
    for (int j = 0; j < static_cast<int>(path.anchors.size()); ++j) {
        if (auto cubic = segmentOf(path, j)) {
            out << point(cubic->p1) << " " << point(cubic->p2) << " " << point(cubic->p3) << " c\n";
        }
    }
    if (path.closed) out << "h\n";
}

void appendPaint(const PaintStyle& style, std::ostream& out) {
    if (style.fill && style.stroke) {
        out << "B\n";
    } else if (style.fill) {
        out << "f\n";
    } else if (style.stroke) {
        out << "S\n";
    } else {
        out << "n\n";
    }
}

// A style record as the host initialises it has miter limit 0, which PDF does not take: a limit
// below 1 is written as 1 (a miter is never shorter than the stroke is wide).
void appendStyle(const PaintStyle& style, std::ostream& out) {
    out << colour(style.fillColor) << " k " << colour(style.strokeColor) << " K "
        << number(style.strokeWidth) << " w " << style.lineCap << " J " << style.lineJoin << " j "
        << number(std::max(1.0, style.miterLimit)) << " M\n";
}

// Helvetica's standard encoding covers Latin-1; anything else prints as '?'.
std::string pdfString(const std::u16string& text) {
    std::string result = "(";
    for (char16_t unit : text) {
        const char c = unit < 0x100 ? static_cast<char>(unit) : '?';
        if (c == '(' || c == ')' || c == '\\') result += '\\';
        result += c;
    }
    return result + ")";
}

void appendArt(const Art& art, std::ostream& out) {
    switch (art.kind) {
        case ArtKind::path:
            out << "q\n";
            appendStyle(art.style, out);
            appendSubpath(art, out);
            appendPaint(art.style, out);
            out << "Q\n";
            break;
        case ArtKind::compoundPath:
            out << "q\n";
            appendStyle(art.style, out);
            for (const Art& child : art.children) appendSubpath(child, out);
            appendPaint(art.style, out);
            out << "Q\n";
            break;
        case ArtKind::group:
            for (const Art& child : art.children) appendArt(child, out);
            break;
        case ArtKind::pointText:
            out << "BT /F1 " << number(kTextSize) << " Tf " << colour(art.style.fillColor) << " k "
                << point(art.textAnchor) << " Td " << pdfString(art.text) << " Tj ET\n";
            break;
    }
}

std::string pageContent(const Document& document) {
    std::ostringstream out;
    // Document coordinates run from y = 0 at the top down to -height: move them onto the page.
    out << "1 0 0 1 0 " << number(document.height) << " cm\n";
    for (const Layer* layer : printedLayers(document)) {
        for (const Art& art : layer->art) appendArt(art, out);
    }
    return out.str();
}

std::string pdfFile(const Document& document) {
    const std::string content = pageContent(document);
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(document.width) + " " +
            number(document.height) + "] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    std::string file = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = file.size();
    file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        file += entry;
    }
    file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\n";
    file += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return file;
}

}  // namespace

bool writeDocumentPdf(const Document& document, const std::string& path) {
    const std::string bytes = pdfFile(document);
    std::ofstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file) return false;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return static_cast<bool>(file);
}

}  // namespace hostsim
