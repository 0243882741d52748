#include "outline/dents.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "outline/clipper_units.h"

namespace tarnis::outline {

namespace {

// Twice the signed area of the triangle a, b, c: positive where the way a -> b -> c turns
// clockwise on the page (y down), as a clockwise ring turns at its convex points.
double turn(const point& a, const point& b, const point& c) {
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

}  // namespace

Ring withShallowCornersCut(const Ring& ring, double depth) {
    using ClipperLib::cInt;
    using ClipperLib::IntPoint;
    ClipperLib::Path p = toClipper(ring);
    if (p.size() < 4) return fromClipper(p);
    const double depthInUnits = depth * kClipperUnitsPerPoint;
    const bool ccw = ClipperLib::Orientation(p);
    bool changed = true;
    while (changed && p.size() > 3) {
        changed = false;
        for (std::size_t i = 0; i < p.size() && p.size() > 3; ++i) {
            const std::size_t n = p.size();
            const IntPoint& a = p[(i + n - 1) % n];
            const IntPoint& b = p[i];
            const IntPoint& c = p[(i + 1) % n];
            const cInt bend = cross(a, b, c);
            if (ccw ? bend > 0 : bend < 0) continue;  // a convex corner
            const double chord =
                std::hypot(static_cast<double>(c.X - a.X), static_cast<double>(c.Y - a.Y));
            if (chord > 0 && std::abs(static_cast<double>(bend)) / chord > depthInUnits) continue;
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        }
    }
    return fromClipper(p);
}

// Scanned as a convex hull is, with a stack, from a point that lies on the hull.
Ring withShallowDentsBridged(const Ring& ring, double depth) {
    const std::size_t n = ring.size();
    if (n < 4) return ring;
    const std::size_t start = static_cast<std::size_t>(
        std::min_element(ring.begin(), ring.end(),
                         [](const point& a, const point& b) {
                             return std::tie(a.x, a.y) < std::tie(b.x, b.y);
                         }) -
        ring.begin());
    auto at = [&](std::size_t i) -> const point& { return ring[(start + i) % n]; };
    // Whether the chord from point `from` to point `to` passes every point between them within
    // `depth`; long spans are not looked at (they are no dent).
    constexpr std::size_t kLongestDent = 4096;
    auto chordHugs = [&](std::size_t from, std::size_t to) {
        if (to - from > kLongestDent) return false;
        for (std::size_t i = from + 1; i < to; ++i)
            if (distanceToLine(at(i), at(from), at(to)) > depth) return false;
        return true;
    };
    std::vector<std::size_t> kept;
    kept.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {  // point n is the start again, closing the ring
        while (kept.size() >= 2) {
            const std::size_t a = kept[kept.size() - 2], b = kept.back();
            if (!(turn(at(a), at(b), at(i)) < 0 && chordHugs(a, i))) break;
            kept.pop_back();
        }
        kept.push_back(i);
    }
    kept.pop_back();  // the start, met again
    Ring result;
    result.reserve(kept.size());
    for (const std::size_t i : kept) result.push_back(at(i));
    return result;
}

}  // namespace tarnis::outline
