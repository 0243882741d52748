// Cut lines made from what the artwork covers: the outer boundary of the coverage grown by an
// offset, holes filled, designs whose grown outlines touch joined into one line, specks left out.
#pragma once

#include "geometry.h"
#include "outline/polygon.h"

namespace tarnis::outline {

struct CutLineSettings {
    // How far the cut runs outside the artwork, in points.
    double offset = mmToPoints(2);
    // Covered regions smaller than this, in square points, are dust: no cut line goes round them.
    double minArea = mmToPoints(1) * mmToPoints(1);
    // The most a cut line's straight pieces may stray from the true offset of the coverage, in
    // points: where arcs are cut into chords, and where points are left out.
    double tolerance = mmToPoints(0.0025);
    // Dents in the coverage's outline this shallow are filled before it grows, so that an outline
    // traced from pixels, which wavers by about a hundredth of a millimetre, grows into a smooth
    // line: the line moves outwards by at most this.
    double dentDepth = mmToPoints(0.015);
    // The side of the pixels the coverage was traced from, in points; 0 for a coverage that is
    // exact. A sharp tip fades below the covered opacity short of its end, by about a pixel
    // times the cotangent of half its angle (0.12 mm for a 10-degree tip at 600 dpi): with pixels,
    // tips are restored where the sides' straight edges meet.
    double tracedPixel = 0;
};

// The cut lines around the coverage (outer boundaries and holes as the non-zero rule fills them),
// each closed and without self-intersection, running clockwise on the page (y down), ordered by
// their top edge and then their left edge. No line for a coverage of nothing but specks.
Rings cutLinesFromCoverage(const Rings& coverage, const CutLineSettings& settings);

}  // namespace tarnis::outline
