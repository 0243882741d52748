// A job text read back as the plotter moves: the polylines it cuts or creases, in plotter units
// from the first mark. The preview of a job draws from it, and the tests count and check its lines
// with it, so that what is drawn or checked is the file's own text, not the sheet it came from.
#pragma once

#include <string_view>
#include <vector>

namespace tarnis {

// A plotter position: units of 0.025 mm from the first mark, down the page and to the right.
struct PlotterPoint {
    long down = 0;
    long right = 0;
};

// One pen-down run: the crease pen (1) or the cut pen (2), and the positions it passes, the first
// being where the pen went down.
struct PlotterStroke {
    int pen = 0;
    std::vector<PlotterPoint> points;
};

// "SPn" picks the pen ("SP1" creases, any other cuts), "PU" with a position starts a stroke there,
// "PD" continues the current one; every other instruction (the mark record, "IN", "PA", "!PG", a
// bare "PU") moves nothing. Reading stops at the first number it cannot read within an instruction.
std::vector<PlotterStroke> readJobStrokes(std::string_view jobText);

}  // namespace tarnis
