#include "outline/joined_lines.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "outline/clipper_units.h"
#include "outline/coverage_tracing.h"
#include "outline/dents.h"

namespace tarnis::outline {

namespace {

// The closing of the lines with a disc of radius r: what they cover, with every gap and bay into
// which that disc does not fit filled. It holds the lines and lies inside their convex hull. Its
// arcs are cut into chords no farther than `arcShare` of their radius from the circle, or the
// tolerance where that is more: an arc of a large radius would otherwise take thousands of points
// that no cut can show.
Rings closed(const Rings& lines, double r, double tolerance, double arcShare = 1e-4) {
    const double arcs = std::max(tolerance, r * arcShare);
    return grow(grow(lines, r, arcs, grown_holes::filled), -r, arcs, grown_holes::filled);
}

// Whether the closing is one region whose every neck is at least `neck` wide: it stays one when
// shrunk by half that. (Each line holds a disc of the offset's radius, so shrinking by half the
// offset loses none.) Decided on chords ten times coarser: only the count matters.
bool joinedWithNeck(const Rings& lines, double r, double neck, double tolerance) {
    const Rings joined = closed(lines, r, tolerance, 1e-3);
    if (joined.size() != 1) return false;
    return neck <= 0 || grow(joined, -neck / 2, std::max(tolerance, r * 1e-3)).size() == 1;
}

// The least radius, to a few percent, whose closing joins the lines with necks at least `neck`
// wide; none up to the size of their bounds (where the hull is as good).
std::optional<double> joiningRadius(const Rings& lines, double neck, double tolerance) {
    const box b = boundsOf(lines);
    const double most = std::hypot(b.width(), b.height());
    double failed = 0;
    std::optional<double> found;
    for (double r = 1; r < most; r *= 2) {
        if (joinedWithNeck(lines, r, neck, tolerance)) {
            found = r;
            break;
        }
        failed = r;
    }
    if (!found) return std::nullopt;
    // Joining grows with the radius, closely enough that halving the interval narrows it.
    for (int step = 0; step < 5; ++step) {
        const double middle = (failed + *found) / 2;
        if (joinedWithNeck(lines, middle, neck, tolerance))
            found = middle;
        else
            failed = middle;
    }
    return found;
}

ClipperLib::Paths clipped(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    clipper.StrictlySimple(true);
    clipper.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    return out;
}

double cross(const point& o, const point& a, const point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// A line as cutLinesFromCoverage leaves its own: clockwise on the page, points that add nothing
// gone.
Ring tidied(Ring line, double tolerance) {
    if (signedArea(line) < 0) std::reverse(line.begin(), line.end());
    return simplified(withShallowDentsBridged(line, tolerance), tolerance);
}

}  // namespace

Rings partsOutsideLines(const Rings& coverage, const Rings& lines, double minArea) {
    const ClipperLib::Paths cut = toClipper(lines);
    Rings outside;
    for (region& r : outermostRegions(coverage)) {
        if (r.area >= minArea) continue;
        ClipperLib::Clipper clipper;
        clipper.AddPath(toClipper(r.boundary), ClipperLib::ptSubject, true);
        clipper.AddPaths(cut, ClipperLib::ptClip, true);
        ClipperLib::Paths left;
        clipper.Execute(ClipperLib::ctDifference, left, ClipperLib::pftNonZero,
                        ClipperLib::pftNonZero);
        if (!left.empty()) outside.push_back(std::move(r.boundary));
    }
    return outside;
}

Ring convexHull(const Rings& rings) {
    std::vector<point> points;
    for (const Ring& ring : rings) points.insert(points.end(), ring.begin(), ring.end());
    std::sort(points.begin(), points.end(), [](const point& a, const point& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    if (points.size() < 3) return points;
    // Andrew's monotone chain: the lower chain left to right, then the upper right to left.
    Ring hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    if (signedArea(hull) < 0) std::reverse(hull.begin(), hull.end());
    return hull;
}

Ring joinedLine(const Rings& lines, double neck, double tolerance) {
    if (lines.size() == 1) return lines.front();
    const Ring hull = convexHull(lines);
    const std::optional<double> radius = joiningRadius(lines, neck, tolerance);
    if (!radius) return hull;
    // The lines themselves are added back: the closing's arcs are chords that may stray inside
    // a line by the tolerance.
    Rings joined = closed(lines, *radius, tolerance);
    joined.insert(joined.end(), lines.begin(), lines.end());
    const Rings inside =
        outerBoundaries(fromClipper(clipped(toClipper(joined), toClipper(Rings{hull}))));
    return inside.size() == 1 ? inside.front() : hull;
}

Rings joinedCutLine(const Rings& coverage, const CutLineSettings& settings) {
    Rings lines = cutLinesFromCoverage(coverage, settings);
    const Rings small = partsOutsideLines(coverage, lines, settings.minArea);
    if (small.empty() && lines.size() <= 1) return lines;
    CutLineSettings all = settings;
    all.minArea = 0;
    for (Ring& line : cutLinesFromCoverage(small, all)) lines.push_back(std::move(line));
    lines = outerBoundaries(lines);
    if (lines.size() == 1) return {tidied(lines.front(), settings.tolerance)};
    return {tidied(joinedLine(lines, settings.offset, settings.tolerance), settings.tolerance)};
}

}  // namespace tarnis::outline
