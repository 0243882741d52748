/*
 * Works out where one outline can be placed relative to another or inside a rectangle, and moves
 * and turns outlines on the integer grid. noFitPolygon builds its region from Minkowski sums and
 * unions, while innerFitRectangle needs only the extent that boundsOf reports. The functions share
 * no state and return new paths, leaving their input as it was.
 */
#include "no_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnis::outline {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

ClipperLib::IntRect boundsOf(const Paths& paths) {
    // Starts inside out so that the first point sets all four sides. Without points left stays
    // above right, which the test after the loop turns into a zero rectangle.
    ClipperLib::IntRect r{std::numeric_limits<cInt>::max(), std::numeric_limits<cInt>::max(),
                          std::numeric_limits<cInt>::min(), std::numeric_limits<cInt>::min()};
    for (const Path& path : paths)
        for (const IntPoint& p : path) {
            r.left = std::min(r.left, p.X);
            r.top = std::min(r.top, p.Y);
            r.right = std::max(r.right, p.X);
            r.bottom = std::max(r.bottom, p.Y);
        }
    if (r.left > r.right) return {0, 0, 0, 0};
    return r;
}

Paths noFitPolygon(const Paths& fixed, const Paths& moving) {
    ClipperLib::Clipper all;
    for (const Path& m : moving) {
        Path mirrored;
        mirrored.reserve(m.size());
        // Placed at p, a moving point m meets a fixed point f when p = f - m, hence the sum with
        // the negated ring. A fixed square 0 to 10 and a moving one 0 to 4 give positions from -4
        // to 10 on each axis.
        for (const IntPoint& p : m) mirrored.push_back({-p.X, -p.Y});
        for (const Path& f : fixed) {
            // The sum of the boundaries: swept along the fixed ring, the mirrored one covers every
            // position where the two boundaries meet; the outer boundary of that band is the
            // sum's, and what it encloses is filled. Rings that together enclose free space (a
            // frame of lines) keep it free: only each pair's sum is filled.
            ClipperLib::Clipper band;
            Paths swept;
            ClipperLib::MinkowskiSum(mirrored, f, swept, true);
            band.AddPaths(swept, ClipperLib::ptSubject, true);
            ClipperLib::PolyTree tree;
            band.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            // The tree's direct children are the outer contours; their holes sit one level deeper
            // and are left out, which fills them. Outer contours share one orientation, so
            // overlapping ones add up under the non-zero rule instead of cancelling.
            for (int i = 0; i < tree.ChildCount(); ++i)
                all.AddPath(tree.Childs[i]->Contour, ClipperLib::ptSubject, true);
        }
    }
    Paths united;
    all.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return united;
}

Path innerFitRectangle(const ClipperLib::IntRect& area, const Paths& moving) {
    const ClipperLib::IntRect b = boundsOf(moving);
    // For an area from 0 to 100 and an outline from 10 to 40 this gives -11 to 61. An outline from
    // 0 to 100 gives -1 to 1; without the extra unit both sides would be 0 and the test below
    // would return nothing.
    const cInt left = area.left - b.left - 1, right = area.right - b.right + 1;
    const cInt top = area.top - b.top - 1, bottom = area.bottom - b.bottom + 1;
    if (left >= right || top >= bottom) return {};
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

Paths translated(const Paths& paths, cInt dx, cInt dy) {
    Paths out = paths;
    for (Path& path : out)
        for (IntPoint& p : path) {
            p.X += dx;
            p.Y += dy;
        }
    return out;
}

Paths quarterTurned(const Paths& paths, int quarterTurns) {
    // Brings negative and large counts into 0 to 3, as % keeps the sign in C++: -1 becomes 3, and
    // 5 becomes 1.
    const int k = ((quarterTurns % 4) + 4) % 4;
    Paths out = paths;
    for (Path& path : out)
        for (IntPoint& p : path)
            for (int i = 0; i < k; ++i) p = {-p.Y, p.X};
    return out;
}

Paths turned(const Paths& paths, double degrees) {
    const double quarters = degrees / 90;
    // Whole quarter turns stay in integers, because the floating-point cosine of 90 degrees is not
    // exactly zero. -90 becomes -1, which quarterTurned carries out as three turns.
    if (quarters == std::floor(quarters)) return quarterTurned(paths, static_cast<int>(quarters));
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    Paths out = paths;
    for (Path& path : out)
        for (IntPoint& p : path) {
            const double x = static_cast<double>(p.X), y = static_cast<double>(p.Y);
            p = {static_cast<cInt>(std::llround(x * c - y * s)),
                 static_cast<cInt>(std::llround(x * s + y * c))};
        }
    return out;
}

}  // namespace tarnis::outline
