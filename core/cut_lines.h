// Cut lines made from what the artwork covers: the outer boundary of the coverage grown by an
// offset, holes filled, designs whose grown outlines touch joined into one line, specks left out.
#pragma once

#include "geometry.h"
#include "polygon.h"

namespace tarnis::outline {

struct CutLineSettings {
    // How far the cut runs outside the artwork, in points.
    double offset = mmToPoints(2);
    // Covered regions smaller than this, in square points, are dust: no cut line goes round them.
    double minArea = mmToPoints(1) * mmToPoints(1);
    // The most a cut line's straight pieces may stray from the true offset curve, in points.
    double tolerance = mmToPoints(0.01);
};

// The cut lines around the coverage (outer boundaries and holes as the non-zero rule fills them),
// each closed and without self-intersection, running clockwise on the page (y down), ordered by
// their top edge and then their left edge. No line for a coverage of nothing but specks.
Rings cutLinesFromCoverage(const Rings& coverage, const CutLineSettings& settings);

}  // namespace tarnis::outline
