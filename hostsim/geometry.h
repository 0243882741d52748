// Geometry of the document's art: segments, bounds and the host's shapes, as pure functions.
#ifndef TARNIS_HOSTSIM_GEOMETRY_H
#define TARNIS_HOSTSIM_GEOMETRY_H

#include <optional>
#include <vector>

#include "document.h"

namespace hostsim {

// Bounds in document coordinates: top is the greatest y, bottom the least.
struct Bounds {
    double left, top, right, bottom;
};

struct Cubic {
    Point p0, p1, p2, p3;
};

// The cubic from anchor j to anchor j + 1; for the last anchor of a closed path the closing cubic
// back to anchor 0; nullopt for the last anchor of an open path and any index out of range.
std::optional<Cubic> segmentOf(const Art& path, int segment);

std::optional<Bounds> unite(std::optional<Bounds> a, std::optional<Bounds> b);
// The extent of the curve itself (not of its control points); nullopt for empty art.
std::optional<Bounds> artBounds(const Art& art);

// The host's shapes, as new paths with the default style.
Art lineShape(Point from, Point to);
// Four corners, clockwise on the page from the top-left one; reversed runs the other way.
Art rectangleShape(double top, double left, double bottom, double right, bool reversed);
// A closed ellipse of four anchors at 0, 90, 180 and 270 degrees (counter-clockwise from the right
// one, or clockwise when reversed), turned by rotation (radians), with the usual control length
// kappa = 0.5522847498 times the half-axis.
Art ellipseShape(Point centre, double width, double height, double rotation, bool reversed);

// The size of point text (the host gives new text no other).
constexpr double kTextSize = 12;

// The layers that a print of the sheet shows, visible and printable, bottom first (paint order).
std::vector<const Layer*> printedLayers(const Document& document);

}  // namespace hostsim

#endif
