/*
 * Parses viewBox and preserveAspectRatio and builds the transform that fits one into a viewport.
 * The parsers give nothing on malformed text and leave any default to the caller. viewBoxTransform
 * takes their results and does no checking, so the sizes must be tested between the two steps.
 */
#include "svg_viewport.h"

#include <2geom/transforms.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "svg_units.h"

namespace tarnis::cli {

std::optional<ViewBox> parseViewBox(std::string_view text) {
    double numbers[4];
    for (double& number : numbers) {
        while (!text.empty() &&
               (text.front() == ' ' || text.front() == ',' || text.front() == '\t' ||
                text.front() == '\n' || text.front() == '\r'))
            text.remove_prefix(1);
        // Takes the number off the front of text, so the next round starts right behind it; "10-5"
        // reads as two numbers.
        const std::optional<double> value = takeNumber(text);
        if (!value) return std::nullopt;
        number = *value;
    }
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                             text.front() == '\r'))
        text.remove_prefix(1);
    if (!text.empty()) return std::nullopt;
    // A zero or negative size passes; viewBoxTransform divides by these, so callers must rule it
    // out.
    return ViewBox{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::optional<AspectRatio> parseAspectRatio(std::string_view text) {
    std::istringstream words{std::string(text)};
    std::string word;
    AspectRatio ratio;
    if (!(words >> word)) return ratio;
    // "defer" is skipped, but an alignment must follow it.
    if (word == "defer" && !(words >> word)) return std::nullopt;
    if (word == "none") {
        ratio.none = true;
    } else {
        // The length check keeps the fixed positions below in range: "xMidYMid" splits into x,
        // Mid, Y, Mid.
        if (word.size() != 8 || word[0] != 'x' || word[4] != 'Y') return std::nullopt;
        auto align = [](std::string_view part) -> std::optional<double> {
            if (part == "Min") return 0.0;
            if (part == "Mid") return 0.5;
            if (part == "Max") return 1.0;
            return std::nullopt;
        };
        const std::optional<double> x = align(std::string_view(word).substr(1, 3));
        const std::optional<double> y = align(std::string_view(word).substr(5, 3));
        if (!x || !y) return std::nullopt;
        ratio.alignX = *x;
        ratio.alignY = *y;
    }
    if (words >> word) {
        if (word != "meet" && word != "slice") return std::nullopt;
        ratio.slice = word == "slice";
    }
    if (words >> word) return std::nullopt;
    return ratio;
}

Geom::Affine viewBoxTransform(const ViewBox& viewBox, const AspectRatio& ratio, double width,
                              double height) {
    double sx = width / viewBox.width;
    double sy = height / viewBox.height;
    double tx = 0, ty = 0;
    if (!ratio.none) {
        // A 100 by 50 box in a 200 by 200 viewport has scales 2 and 4: meet takes 2, slice 4.
        sx = sy = ratio.slice ? std::max(sx, sy) : std::min(sx, sy);
        // The spare room is shared out by alignment; there, meet with Mid gives ty = (200 - 100) *
        // 0.5 = 50. Under slice it is negative and shifts the overflow out.
        tx = (width - viewBox.width * sx) * ratio.alignX;
        ty = (height - viewBox.height * sy) * ratio.alignY;
    }
    // Points are row vectors, so the leftmost factor applies first: box corner to the origin,
    // scale, then align.
    return Geom::Affine(Geom::Translate(-viewBox.x, -viewBox.y)) *
           Geom::Affine(Geom::Scale(sx, sy)) * Geom::Affine(Geom::Translate(tx, ty));
}

}  // namespace tarnis::cli
