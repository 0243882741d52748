// The host's document: plain values that a test or the demo can write by hand.
//
// Coordinates are points; the page runs from y = 0 at its top edge down to y = -height, x grows to
// the right. Layers are listed top first (index 0 is the top layer); the art of a layer is listed
// in paint order, bottom first, so new art is appended.
#ifndef TARNIS_HOSTSIM_DOCUMENT_H
#define TARNIS_HOSTSIM_DOCUMENT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostsim {

struct Point {
    double x = 0, y = 0;
};

inline bool operator==(Point a, Point b) {
    return a.x == b.x && a.y == b.y;
}

// One anchor of a path with its two control points; a corner point has both on the anchor.
struct Anchor {
    Point anchor, in, out;
};

inline Anchor corner(Point p) {
    return {p, p, p};
}

struct Cmyk {
    // Percentages, 0..100 (the host's calls carry 0..1; the simulator converts at the suite).
    double cyan = 0, magenta = 0, yellow = 0, black = 0;
};

// Paint of a path; the defaults are those of new art: white fill, 1 pt black stroke.
struct PaintStyle {
    bool fill = true;
    Cmyk fillColor{0, 0, 0, 0};
    bool stroke = true;
    Cmyk strokeColor{0, 0, 0, 100};
    double strokeWidth = 1;
    double miterLimit = 4;
    int lineCap = 0;   // 0 butt, 1 round, 2 square
    int lineJoin = 0;  // 0 miter, 1 round, 2 bevel
};

enum class ArtKind { path, group, compoundPath, pointText };

struct Art {
    ArtKind kind = ArtKind::path;
    // path
    std::vector<Anchor> anchors;
    bool closed = false;
    // group and compound path (a compound path holds paths only)
    std::vector<Art> children;
    // point text: UTF-16 text starting at its anchor
    std::u16string text;
    Point textAnchor;
    PaintStyle style;
    // At any level; a selected group or compound path has everything inside it selected too.
    bool selected = false;
    // The host's handle for this object; 0 until the host first hands it out.
    uint32_t id = 0;
};

struct Layer {
    std::u16string title;
    bool editable = true;
    bool printable = true;
    bool visible = true;
    std::vector<Art> art;  // paint order, bottom first
    uint32_t id = 0;       // as Art::id
};

struct Document {
    double width = 612, height = 792;
    std::vector<Layer> layers;  // index 0 is the top layer
    int currentLayer = 0;       // index into layers; -1 when there is none
};

// Builders for hand-made documents and tests.
Art makePath(const std::vector<Point>& corners, bool closed);
Art makePointText(Point anchor, const std::u16string& text);
Layer makeLayer(const std::u16string& title, std::vector<Art> art = {});

// The JSON form of a document, layer titles and text as UTF-8:
//
//   {"width": 595.28, "height": 841.89, "currentLayer": 0,
//    "layers": [{"title": "切割层", "editable": true, "printable": false, "visible": true,
//                "art": [{"kind": "path", "closed": true,
//                         "anchors": [[10, -10],
//                                     {"anchor": [50, -10], "in": [40, -5], "out": [60, -15]}],
//                         "style": {"fill": [0, 0, 0, 100], "stroke": null}},
//                        {"kind": "text", "text": "50000001", "anchor": [20, -60]},
//                        {"kind": "compound", "children": [...]},
//                        {"kind": "group", "children": [...]}]}]}
//
// A corner anchor may be written short as [x, y]; fields left out take the defaults of the types
// above. readDocumentJson answers nullopt and says why for text that is not a document.
std::optional<Document> readDocumentJson(const std::string& json, std::string* why = nullptr);
std::string writeDocumentJson(const Document& document);

std::u16string utf16FromUtf8(const std::string& text);
std::string utf8FromUtf16(const std::u16string& text);

}  // namespace hostsim

#endif
