// The text of the cutting plotter's job file: one line of HPGL with the registration marks' device
// record in front. Pure: geometry in, text out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "geometry.h"

namespace tarnis {

// Points to plotter units of 0.025 mm: v / 72 * 25.4 * 40, in that order.
double toPlotterUnits(double points);

// trunc(units + 0.5), or nothing when the result is not a number that a 32-bit signed integer
// holds. (Rounds half up, so -1.5 gives -1 and 2.5 gives 3.)
std::optional<std::int32_t> roundPlotterUnits(double units);

// A length in points as the plotter unit count the job text writes; nothing when it cannot be
// written.
std::optional<std::int32_t> plotterCoordinate(double points);

// The whole job text: the mark record
//   "MD0,0," dy "," dx "," then "4;" (no job name) or "5;" (a job name)
// with dy, dx the distance from the first to the last mark, then
//   "IN;PA;SP1;" crease polylines "SP2;" cut polylines "PU;!PG;"
// where each non-empty polyline is "PU" Y "," X ";" for its first start point and "PD" followed by
// Y "," X for every end point, separated by "," and closed by ";". Y is the distance down the page
// and X the distance to the right, both from the first mark, so the line lists must already be
// mirrored (flipLineLists) and the marks sorted (sortMarkPoints); the shift to the first mark is
// done here.
//
// Nothing is returned when there are no marks, or when any mark or line coordinate is not finite or
// does not fit the plotter's 32-bit coordinates: a plotter must never receive a wrapped or garbage
// coordinate, so such a job is refused whole.
std::optional<std::string> composeJobText(const std::string& jobName, const point_list& sortedMarks,
                                          const line_list_list& creaseFlipped,
                                          const line_list_list& cutFlipped);

}  // namespace tarnis
