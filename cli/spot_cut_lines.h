// Cut lines that the customer drew: paths stroked in a spot colour that names a cut line
// ("CutContour", spot_colours.h). They are taken out of the design, so that they never print,
// and become the design's cut lines as drawn.
#pragma once

#include <pugixml.hpp>

#include <2geom/pathvector.h>

#include <string>
#include <vector>

#include "outline/polygon.h"
#include "sheet_layout.h"

namespace tarnis::cli {

// The paths a design strokes in a cut line's spot colour, in the design's points (y down).
struct SpotCutPaths {
    std::string spotName;  // as the design names it; empty when it has none
    Geom::PathVector paths;
};

// A PDF with every path stroked in a cut spot colour no longer stroked (on its pages and in the
// form XObjects they draw), and those paths, page by page. `bytes` comes back unchanged when no
// page strokes one. Throws UserError naming `path` when the PDF's content cannot be read.
struct SpotCutPdf {
    std::string bytes;
    std::vector<SpotCutPaths> pages;
};
SpotCutPdf takeSpotCutPathsFromPdf(const std::string& path, const std::string& bytes,
                                   const std::vector<std::string>& spotNames);

// An SVG design's cut spot paths taken out of its element tree: every element whose id or
// inkscape:label is a cut spot's name, and every element stroked with a paint server (an
// Inkscape swatch, a gradient) whose id or label is one, or which refers to such a one. `root` is
// the design's <svg>, its width and height already in points and its style sheets applied.
SpotCutPaths takeSpotCutPathsFromSvg(pugi::xml_node root, const std::string& path,
                                     const page_size& size,
                                     const std::vector<std::string>& spotNames);

// The paths as closed rings, each turning clockwise on the page, curves cut into chords. Throws
// UserError naming the design when a path is not closed.
outline::Rings spotCutRings(const SpotCutPaths& spot, const std::string& designPath);

}  // namespace tarnis::cli
