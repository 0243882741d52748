// The job text by the plain algorithm, kept beside the one-pass writer as its measure: the tests
// and the fuzzer compare the two byte for byte, and the benchmark times one against the other.
// Nothing of the plug-in links it.
//
// Written as directly as the algorithm reads: three bezierPoint calls per parameter step and one
// more for the end of each line, a list of lines per path, a mirrored copy of every list and a
// shifted copy of that, then the text, one number formatter per coordinate.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "geometry.h"

namespace tarnis::reference {

// The bezierPoint calls made, for the benchmark to show.
struct Counters {
    std::size_t curveEvaluations = 0;
};

// flattenBezier, with its three evaluations per step.
line_list flattenBezier(const bezier& curve, double step, double tolerance, Counters& counters);

// One polyline per path, empty ones included.
line_list_list flattenPaths(const bezier_list_list& paths, double step, double tolerance,
                            Counters& counters);

// composeJobText over line lists already mirrored, with the same refusals.
std::optional<std::string> composeJobText(const std::string& jobName, const point_list& sortedMarks,
                                          const line_list_list& creaseFlipped,
                                          const line_list_list& cutFlipped);

// The whole job from the paths: flatten each layer, mirror, then compose.
std::optional<std::string> jobText(const std::string& jobName, const point_list& sortedMarks,
                                   const bezier_list_list& creasePaths,
                                   const bezier_list_list& cutPaths, double step, double tolerance,
                                   Counters& counters);

}  // namespace tarnis::reference
