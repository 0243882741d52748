/*
 * Turns rings of points into a single path data string with one closed subpath per ring,
 * coordinates rounded to thousandths on request.
 */
#include "svg_path_data.h"

#include <cmath>

#include "svg_number.h"

namespace tarnis::cli {

std::string closedPathData(const std::vector<point_list>& rings, const PathDataStyle& style) {
    const auto number = [&style](double value) {
        return formatNumber(style.thousandths ? std::round(value * 1000) / 1000 : value);
    };
    // Without a letter, SVG reads coordinate pairs after the M as lines.
    const char* const separator = style.lineCommands ? " L " : " ";
    std::string data;
    for (const point_list& ring : rings) {
        // Fewer than three points enclose no area; if no ring is left, the result is empty.
        if (ring.size() < 3) continue;
        data.reserve(data.size() + ring.size() * 20);
        if (!data.empty()) data += ' ';
        for (std::size_t i = 0; i < ring.size(); ++i) {
            data += i == 0 ? "M " : separator;
            data += number(ring[i].x) + "," + number(ring[i].y);
        }
        data += " Z";
    }
    return data;
}

}  // namespace tarnis::cli
