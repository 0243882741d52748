/*
 * Converts points, rings and boxes between page points and Clipper's integer units, and runs
 * unions and turns on the integer paths. The list conversions go through the single-point ones, so
 * scale and rounding are decided in one place. Equal coordinates therefore land on the same unit
 * whether they come from a ring or a box.
 */
#include "outline/clipper_units.h"

#include <cmath>

namespace tarnis::outline {

ClipperLib::IntPoint toClipper(const point& p) {
    // Rounds to the nearest unit, halves away from zero: 1.2346 points become 1235 units and come
    // back as 1.235. A round trip can thus shift a coordinate by up to half a unit.
    return {static_cast<ClipperLib::cInt>(std::llround(p.x * kClipperUnitsPerPoint)),
            static_cast<ClipperLib::cInt>(std::llround(p.y * kClipperUnitsPerPoint))};
}

point fromClipper(const ClipperLib::IntPoint& p) {
    return {static_cast<double>(p.X) / kClipperUnitsPerPoint,
            static_cast<double>(p.Y) / kClipperUnitsPerPoint};
}

ClipperLib::Path toClipper(const Ring& ring) {
    ClipperLib::Path path;
    path.reserve(ring.size());
    for (const point& p : ring) path.push_back(toClipper(p));
    return path;
}

ClipperLib::Paths toClipper(const Rings& rings) {
    ClipperLib::Paths paths;
    paths.reserve(rings.size());
    for (const Ring& ring : rings) paths.push_back(toClipper(ring));
    return paths;
}

Ring fromClipper(const ClipperLib::Path& path) {
    Ring ring;
    ring.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) ring.push_back(fromClipper(p));
    return ring;
}

Rings fromClipper(const ClipperLib::Paths& paths) {
    Rings rings;
    rings.reserve(paths.size());
    for (const ClipperLib::Path& path : paths) rings.push_back(fromClipper(path));
    return rings;
}

ClipperLib::IntRect toClipper(const box& b) {
    const ClipperLib::IntPoint topLeft = toClipper(point{b.left, b.top});
    const ClipperLib::IntPoint bottomRight = toClipper(point{b.right, b.bottom});
    return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

ClipperLib::Paths united(const ClipperLib::Paths& paths) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    // Under the non-zero rule, overlapping rings of the same direction merge, while a ring wound
    // against the one around it brings the count to zero and stays a hole. Ring direction
    // therefore matters in the input.
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

// Each call rounds anew, so errors add up over repeated turns; turning the original paths once by
// the whole angle avoids that.
ClipperLib::Paths turned(const ClipperLib::Paths& paths, double degrees) {
    ClipperLib::Paths out = paths;
    for (ClipperLib::Path& path : out)
        for (ClipperLib::IntPoint& p : path) {
            // Turned in units, not points, so that only the final rounding leaves the grid.
            const point q =
                turned(point{static_cast<double>(p.X), static_cast<double>(p.Y)}, degrees);
            p = {static_cast<ClipperLib::cInt>(std::llround(q.x)),
                 static_cast<ClipperLib::cInt>(std::llround(q.y))};
        }
    return out;
}

}  // namespace tarnis::outline
