#include "outline/no_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnis::outline {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

ClipperLib::IntRect boundsOf(const Paths& paths) {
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

namespace {

// Twice the signed area of the triangle a, b, c: positive when it turns counter-clockwise in a
// y-up frame. Exact: coordinates stay below 2^31, products below 2^62.
cInt cross(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

// Andrew's monotone chain: the convex hull, counter-clockwise, collinear points dropped.
Path convexHull(Path points) {
    std::sort(points.begin(), points.end(), [](const IntPoint& a, const IntPoint& b) {
        return a.X < b.X || (a.X == b.X && a.Y < b.Y);
    });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    Path hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

bool isConvex(const Path& p) {
    for (std::size_t i = 0, n = p.size(); i < n; ++i)
        if (cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0) return false;
    return true;
}

// Whether p lies inside or on the triangle a, b, c (counter-clockwise).
bool inTriangle(const IntPoint& p, const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

}  // namespace

Path withoutShallowDents(const Path& ring, double depth) {
    Path p = ring;
    if (p.size() < 4) return p;
    const bool ccw = ClipperLib::Orientation(p);
    bool changed = true;
    while (changed && p.size() > 3) {
        changed = false;
        for (std::size_t i = 0; i < p.size() && p.size() > 3; ++i) {
            const std::size_t n = p.size();
            const IntPoint& a = p[(i + n - 1) % n];
            const IntPoint& b = p[i];
            const IntPoint& c = p[(i + 1) % n];
            const cInt turn = cross(a, b, c);
            if (ccw ? turn > 0 : turn < 0) continue;  // a convex corner
            const double chord =
                std::hypot(static_cast<double>(c.X - a.X), static_cast<double>(c.Y - a.Y));
            if (chord > 0 && std::abs(static_cast<double>(turn)) / chord > depth) continue;
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        }
    }
    return p;
}

std::vector<Path> convexPieces(const Path& ring) {
    Path ccw = ring;
    ccw.erase(std::unique(ccw.begin(), ccw.end()), ccw.end());
    while (ccw.size() > 1 && ccw.front() == ccw.back()) ccw.pop_back();
    if (ccw.size() < 3) return {};
    if (!ClipperLib::Orientation(ccw)) std::reverse(ccw.begin(), ccw.end());
    // Clipper's orientation is that of a y-up frame as well: counter-clockwise, positive.
    if (isConvex(ccw)) return {ccw};

    // Ear clipping into triangles (indices into ccw), the diagonals remembered.
    std::vector<std::size_t> left(ccw.size());
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
    std::vector<std::vector<std::size_t>> pieces;
    while (left.size() > 3) {
        const std::size_t n = left.size();
        bool clipped = false;
        for (std::size_t i = 0; i < n && !clipped; ++i) {
            const IntPoint& a = ccw[left[(i + n - 1) % n]];
            const IntPoint& b = ccw[left[i]];
            const IntPoint& c = ccw[left[(i + 1) % n]];
            const cInt turn = cross(a, b, c);
            if (turn < 0) continue;
            bool ear = true;
            if (turn > 0)
                for (std::size_t j = 0; j < n && ear; ++j) {
                    if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                    const IntPoint& p = ccw[left[j]];
                    if (p == a || p == b || p == c) continue;
                    if (inTriangle(p, a, b, c)) ear = false;
                }
            if (!ear) continue;
            if (turn > 0) pieces.push_back({left[(i + n - 1) % n], left[i], left[(i + 1) % n]});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) {
            // Not simple after all (touching vertices): what is left is covered by its hull,
            // which only makes the no-fit polygon larger.
            Path rest;
            for (std::size_t i : left) rest.push_back(ccw[i]);
            std::vector<Path> out;
            for (const auto& piece : pieces) {
                Path p;
                for (std::size_t i : piece) p.push_back(ccw[i]);
                out.push_back(p);
            }
            out.push_back(convexHull(rest));
            return out;
        }
    }
    if (cross(ccw[left[0]], ccw[left[1]], ccw[left[2]]) > 0) pieces.push_back(left);

    // Hertel-Mehlhorn: neighbours that share an edge merged while the merge stays convex.
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t p = 0; p < pieces.size() && !merged; ++p)
            for (std::size_t q = p + 1; q < pieces.size() && !merged; ++q) {
                const auto& P = pieces[p];
                const auto& Q = pieces[q];
                // A shared edge: P runs u -> v, Q runs v -> u.
                for (std::size_t i = 0; i < P.size() && !merged; ++i) {
                    const std::size_t u = P[i], v = P[(i + 1) % P.size()];
                    for (std::size_t j = 0; j < Q.size() && !merged; ++j) {
                        if (Q[j] != v || Q[(j + 1) % Q.size()] != u) continue;
                        // P from v round to u, then Q from u round to v (exclusive of both).
                        std::vector<std::size_t> joined;
                        for (std::size_t k = 0; k < P.size(); ++k)
                            joined.push_back(P[(i + 1 + k) % P.size()]);
                        for (std::size_t k = 2; k < Q.size(); ++k)
                            joined.push_back(Q[(j + k) % Q.size()]);
                        Path shape;
                        for (std::size_t k : joined) shape.push_back(ccw[k]);
                        if (!isConvex(shape)) continue;
                        pieces[p] = joined;
                        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(q));
                        merged = true;
                    }
                }
            }
    }
    std::vector<Path> out;
    for (const auto& piece : pieces) {
        Path p;
        for (std::size_t i : piece) p.push_back(ccw[i]);
        out.push_back(p);
    }
    return out;
}

std::vector<Path> convexPieces(const Paths& rings) {
    std::vector<Path> out;
    for (const Path& ring : rings)
        for (Path& piece : convexPieces(ring)) out.push_back(std::move(piece));
    return out;
}

Paths noFitPolygonOfPieces(const std::vector<Path>& fixed, const std::vector<Path>& moving) {
    // The sum of two convex pieces is the hull of their vertices' sums; the sum of two outlines
    // is the union of their pieces' sums. United pairwise, in a balanced tree: one union of all
    // the overlapping hulls would meet every crossing of their edges, most of them inside.
    std::vector<Paths> parts;
    Path sums;
    for (const Path& f : fixed)
        for (const Path& m : moving) {
            sums.clear();
            for (const IntPoint& a : f)
                for (const IntPoint& b : m) sums.push_back({a.X - b.X, a.Y - b.Y});
            Path hull = convexHull(sums);
            if (hull.size() >= 3) parts.push_back({std::move(hull)});
        }
    if (parts.empty()) return {};
    while (parts.size() > 1) {
        std::vector<Paths> next;
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            ClipperLib::Clipper c;
            c.AddPaths(parts[i], ClipperLib::ptSubject, true);
            c.AddPaths(parts[i + 1], ClipperLib::ptSubject, true);
            Paths united;
            c.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            next.push_back(std::move(united));
        }
        if (parts.size() % 2) next.push_back(std::move(parts.back()));
        parts = std::move(next);
    }
    return parts[0];
}

Paths noFitPolygon(const Paths& fixed, const Paths& moving) {
    return noFitPolygonOfPieces(convexPieces(fixed), convexPieces(moving));
}

Path innerFitRectangle(const ClipperLib::IntRect& area, const Paths& moving) {
    const ClipperLib::IntRect b = boundsOf(moving);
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
    const int k = ((quarterTurns % 4) + 4) % 4;
    Paths out = paths;
    for (Path& path : out)
        for (IntPoint& p : path)
            for (int i = 0; i < k; ++i) p = {-p.Y, p.X};
    return out;
}

Paths turned(const Paths& paths, double degrees) {
    const double quarters = degrees / 90;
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
