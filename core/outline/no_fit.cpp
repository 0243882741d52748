#include "outline/no_fit.h"

#include <algorithm>

#include "outline/no_fit_units.h"

namespace tarnis::outline {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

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

// A piece as the indices of its corners in the ring it was cut from.
using Piece = std::vector<std::size_t>;

Path pathOf(const Path& ring, const Piece& piece) {
    Path p;
    for (std::size_t i : piece) p.push_back(ring[i]);
    return p;
}

// The first step: a counter-clockwise ring cut into triangles by ear clipping. A ring that is not
// simple after all (touching vertices) stops the clipping; what is left unclipped is `rest`.
struct EarClipping {
    std::vector<Piece> triangles;
    Path rest;  // empty when the whole ring was clipped
};

EarClipping earClipped(const Path& ccw) {
    EarClipping result;
    std::vector<std::size_t> left(ccw.size());
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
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
            if (turn > 0)
                result.triangles.push_back({left[(i + n - 1) % n], left[i], left[(i + 1) % n]});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) {
            result.rest = pathOf(ccw, left);
            return result;
        }
    }
    if (cross(ccw[left[0]], ccw[left[1]], ccw[left[2]]) > 0) result.triangles.push_back(left);
    return result;
}

// The second step (Hertel-Mehlhorn): neighbours that share an edge merged while the merge stays
// convex.
std::vector<Piece> mergedWhileConvex(const Path& ccw, std::vector<Piece> pieces) {
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t p = 0; p < pieces.size() && !merged; ++p)
            for (std::size_t q = p + 1; q < pieces.size() && !merged; ++q) {
                const Piece& P = pieces[p];
                const Piece& Q = pieces[q];
                // A shared edge: P runs u -> v, Q runs v -> u.
                for (std::size_t i = 0; i < P.size() && !merged; ++i) {
                    const std::size_t u = P[i], v = P[(i + 1) % P.size()];
                    for (std::size_t j = 0; j < Q.size() && !merged; ++j) {
                        if (Q[j] != v || Q[(j + 1) % Q.size()] != u) continue;
                        // P from v round to u, then Q from u round to v (exclusive of both).
                        Piece joined;
                        for (std::size_t k = 0; k < P.size(); ++k)
                            joined.push_back(P[(i + 1 + k) % P.size()]);
                        for (std::size_t k = 2; k < Q.size(); ++k)
                            joined.push_back(Q[(j + k) % Q.size()]);
                        if (!isConvex(pathOf(ccw, joined))) continue;
                        pieces[p] = joined;
                        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(q));
                        merged = true;
                    }
                }
            }
    }
    return pieces;
}

// The ring counter-clockwise, without repeated points; empty when fewer than three are left.
Path counterClockwise(const Path& ring) {
    Path ccw = ring;
    ccw.erase(std::unique(ccw.begin(), ccw.end()), ccw.end());
    while (ccw.size() > 1 && ccw.front() == ccw.back()) ccw.pop_back();
    if (ccw.size() < 3) return {};
    // Clipper's orientation is that of a y-up frame as well: counter-clockwise, positive.
    if (!ClipperLib::Orientation(ccw)) std::reverse(ccw.begin(), ccw.end());
    return ccw;
}

}  // namespace

namespace units {

std::vector<Path> convexPieces(const Path& ring) {
    const Path ccw = counterClockwise(ring);
    if (ccw.empty()) return {};
    if (isConvex(ccw)) return {ccw};
    const EarClipping clipping = earClipped(ccw);
    std::vector<Path> out;
    if (!clipping.rest.empty()) {
        // What could not be clipped is covered by its hull, which only makes the no-fit polygon
        // larger; the triangles are left as they are.
        for (const Piece& triangle : clipping.triangles) out.push_back(pathOf(ccw, triangle));
        out.push_back(convexHull(clipping.rest));
        return out;
    }
    for (const Piece& piece : mergedWhileConvex(ccw, clipping.triangles))
        out.push_back(pathOf(ccw, piece));
    return out;
}

std::vector<Path> convexPieces(const Paths& rings) {
    std::vector<Path> out;
    for (const Path& ring : rings)
        for (Path& piece : convexPieces(ring)) out.push_back(std::move(piece));
    return out;
}

Paths noFitPolygon(const std::vector<Path>& fixed, const std::vector<Path>& moving) {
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
            Paths pair = std::move(parts[i]);
            pair.insert(pair.end(), parts[i + 1].begin(), parts[i + 1].end());
            next.push_back(united(pair));
        }
        if (parts.size() % 2) next.push_back(std::move(parts.back()));
        parts = std::move(next);
    }
    return parts[0];
}

Path innerFitRectangle(const ClipperLib::IntRect& area, const Paths& moving) {
    const ClipperLib::IntRect b = boundsOf(moving);
    const cInt left = area.left - b.left - 1, right = area.right - b.right + 1;
    const cInt top = area.top - b.top - 1, bottom = area.bottom - b.bottom + 1;
    if (left >= right || top >= bottom) return {};
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

}  // namespace units

Rings convexPieces(const Ring& ring) {
    return fromClipper(units::convexPieces(toClipper(ring)));
}

Rings noFitPolygon(const Rings& fixed, const Rings& moving) {
    return fromClipper(units::noFitPolygon(units::convexPieces(toClipper(fixed)),
                                           units::convexPieces(toClipper(moving))));
}

Ring innerFitRectangle(const box& area, const Rings& moving) {
    return fromClipper(units::innerFitRectangle(toClipper(area), toClipper(moving)));
}

}  // namespace tarnis::outline
