// The sheet through a real SVG renderer (librsvg on cairo): the vector PDF that prints, and a
// picture with the cutting job drawn over it.
#pragma once

#include <string>
#include <vector>

#include "geometry.h"
#include "sheet_layout.h"

namespace tarnis::cli {

// A PDF of one page of the given size in points, the SVG document fitted to it as its viewBox
// and preserveAspectRatio say. Throws UserError when the renderer refuses the document.
std::string renderPdf(const std::string& svgText, const page_size& page);

// A polyline of the job, in page points (y down the page), and its pen (1 crease, 2 cut).
struct JobStroke {
    int pen = 0;
    std::vector<point> points;
};

// A PNG of the page at `dpi` on white, with the strokes over it: crease blue, cut red.
std::string renderPng(const std::string& svgText, const page_size& page, double dpi,
                      const std::vector<JobStroke>& strokes);

// The polylines of a job text, as the plotter moves: "PU" starts one, "PD" continues it, "SPn"
// picks the pen. Coordinates are turned into page points from `firstMark`, the top-left mark's
// centre in page points (y down).
std::vector<JobStroke> jobStrokes(const std::string& jobText, const point& firstMark);

}  // namespace tarnis::cli
