// One cut line for a design of several parts (two lines of text, a logo with a dot apart): the
// parts' own lines joined by a line that goes round them, as a sticker's border does; and the
// small parts that would be printed yet left uncut.
#pragma once

#include "outline/cut_lines.h"
#include "outline/polygon.h"

namespace tarnis::outline {

// The covered regions (outermost, holes filled) smaller than `minArea` that lie not wholly inside
// the lines: what would be printed and never cut out.
Rings partsOutsideLines(const Rings& coverage, const Rings& lines, double minArea);

// The smallest convex ring around the points of the rings, clockwise on the page (y down).
Ring convexHull(const Rings& rings);

// One closed, simple line that encloses every line given (so stays as far from the artwork as
// they do) and lies inside their convex hull: the lines closed (grown by a radius and shrunk by
// it again) with the least radius, to a few percent, that leaves one region whose necks are at
// least `neck` wide (a bridge the blade does not cut through); the hull itself where none does.
// Each line must hold a disc of half that radius: the grown parts of a cut line at that offset do.
// One line alone is returned as it is.
Ring joinedLine(const Rings& lines, double neck, double tolerance);

// The one cut line around everything the coverage holds: cutLinesFromCoverage's lines with the
// parts smaller than the minimum area that they leave out, joined. Where that is one line already
// it is cutLinesFromCoverage's own. None for a coverage of nothing.
Rings joinedCutLine(const Rings& coverage, const CutLineSettings& settings);

}  // namespace tarnis::outline
