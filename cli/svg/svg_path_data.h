// Closed polygons (rings of points) as the data of an SVG path element.
#pragma once

#include <string>
#include <vector>

#include "geometry.h"

namespace tarnis::cli {

struct PathDataStyle {
    // Coordinates rounded to thousandths of a point (finer than any cutter), or written exactly.
    bool thousandths = false;
    // "L" before each point after the first, or the lines implied after a move.
    bool lineCommands = true;
};

// "M x,y L x,y ... Z" for each ring, the rings apart by a blank; a ring of fewer than three points
// encloses nothing and is left out.
std::string closedPathData(const std::vector<point_list>& rings, const PathDataStyle& style = {});

}  // namespace tarnis::cli
