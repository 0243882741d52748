// Path styles of the objects the commands draw.
#pragma once

#include "ai_host.h"
#include "geometry.h"

namespace tarnis {

// The host's defaults for the fields a style leaves unset: no fill, a solid butt-capped,
// miter-joined stroke.
inline AIPathStyle defaultPathStyle() {
    AIPathStyle style = {};
    style.miterLimit = 4;
    return style;
}

inline AIPathStyle strokeStyle(AICMYKColor colour, double width) {
    AIPathStyle style = defaultPathStyle();
    style.strokePaint = true;
    style.strokeColor = colour;
    style.strokeWidth = width;
    return style;
}

inline AIPathStyle fillStyle(AICMYKColor colour) {
    AIPathStyle style = defaultPathStyle();
    style.fillPaint = true;
    style.fillColor = colour;
    return style;
}

inline constexpr AICMYKColor kBlack = {0, 0, 0, 100};
inline constexpr AICMYKColor kGuideMagenta = {0, 50, 0, 0};

}  // namespace tarnis
