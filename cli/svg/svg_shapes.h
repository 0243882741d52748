// The outline of one SVG shape element in its own user units, as lib2geom paths: path, rect
// (rounded corners included), circle, ellipse, line, polyline and polygon.
#pragma once

#include <pugixml.hpp>

#include <2geom/pathvector.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "svg_xml.h"

namespace tarnis::cli {

// A shape that cannot be read: bad path data, a length that is not one.
class ShapeError : public std::runtime_error {
public:
    explicit ShapeError(const std::string& message) : std::runtime_error(message) {}
};

// The size that percentages of the element's lengths refer to, in user units, and the root
// viewport's (the page in CSS pixels) that vw, vh, vmin and vmax refer to.
struct Viewport {
    double width = 0;
    double height = 0;
    double rootWidth = 0;
    double rootHeight = 0;
};

// The most segments one path may have: far more than any sticker outline, few enough that its
// curves fit in memory many times over.
inline constexpr std::size_t kMaxPathSegments = 100'000;
// Segments on one layer, whatever their paths.
inline constexpr std::size_t kMaxLayerSegments = 5'000'000;

// Whether an element of this (unprefixed) name is a shape with an outline.
bool isShapeElement(std::string_view name);

// The outline of shape element `element` named `name`, untransformed, its attribute values read
// through `text`. A shape that SVG does not render (a rect or circle of zero size, a path without
// data) has no subpaths. Throws ShapeError, also for a path of more than kMaxPathSegments
// segments and for whatever the geometry library refuses.
Geom::PathVector shapeOutline(const pugi::xml_node& element, std::string_view name,
                              const Viewport& viewport, const XmlText& text);

}  // namespace tarnis::cli
