// Path styles of the objects the commands draw.
#pragma once

#include <cstring>

#include "ai_host.h"

namespace tarnis {

// A path style record as the host's own initialiser leaves it: every byte set, no fill and no
// stroke (colours of kind none), no overprint, width 0, a solid butt-capped, miter-joined stroke
// with miter limit 0, no clipping, non-zero winding, resolution 800. The host reads the whole
// 376-byte record, so no field may be left as stack garbage.
inline AIPathStyle pathStyleDefaults() {
    AIPathStyle style;
    std::memset(&style, 0, sizeof style);
    style.fill.color.kind = kAINoneColor;
    style.stroke.color.kind = kAINoneColor;
    style.stroke.dash.length = 0;
    style.stroke.cap = kAIButtCap;
    style.stroke.join = kAIMiterJoin;
    style.resolution = 800;
    return style;
}

inline AIColor fourColour(const AIFourColorStyle& value) {
    AIColor colour;
    std::memset(&colour, 0, sizeof colour);
    colour.kind = kAIFourColor;
    colour.c.f = value;
    return colour;
}

// A stroke of the given colour and width (points), no fill.
inline AIPathStyle strokeStyle(const AIFourColorStyle& colour, double width) {
    AIPathStyle style = pathStyleDefaults();
    style.strokePaint = true;
    style.stroke.color = fourColour(colour);
    style.stroke.width = width;
    return style;
}

// A fill of the given colour, no stroke.
inline AIPathStyle fillStyle(const AIFourColorStyle& colour) {
    AIPathStyle style = pathStyleDefaults();
    style.fillPaint = true;
    style.fill.color = fourColour(colour);
    return style;
}

// Four-colour values on the host's 0..1 scale (100 % black, 50 % magenta).
inline constexpr AIFourColorStyle kBlack = {0, 0, 0, 1.0};
inline constexpr AIFourColorStyle kGuideMagenta = {0, 0.5, 0, 0};

}  // namespace tarnis
