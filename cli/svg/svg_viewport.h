// The viewBox and preserveAspectRatio attributes, and the transform they make from a viewport's
// user units into the space that holds it: for the page and for nested viewports alike.
#pragma once

#include <2geom/affine.h>

#include <optional>
#include <string_view>

namespace tarnis::cli {

struct ViewBox {
    double x = 0, y = 0, width = 0, height = 0;
};

// Four numbers separated by blanks or commas; nothing for anything else.
std::optional<ViewBox> parseViewBox(std::string_view text);

// preserveAspectRatio: "none", or the alignment ("xMidYMid" by default) and "meet" or "slice".
struct AspectRatio {
    bool none = false;
    double alignX = 0.5, alignY = 0.5;
    bool slice = false;
};

std::optional<AspectRatio> parseAspectRatio(std::string_view text);

// The viewBox fitted into a viewport of this width and height at the origin, as
// preserveAspectRatio says.
Geom::Affine viewBoxTransform(const ViewBox& viewBox, const AspectRatio& ratio, double width,
                              double height);

}  // namespace tarnis::cli
