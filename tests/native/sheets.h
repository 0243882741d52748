// Whole sheets of paths for the tests and the benchmark: the dense sheet, random sheets from a
// seed, and curves that are hard on the flattening. Header only, values only.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "geometry.h"

namespace tarnis::test {

// A closed, slightly irregular round shape of `segments` arcs about centre, its radius varying by
// `wobble` from anchor to anchor so that not every arc flattens alike.
inline bezier_list roundShape(point centre, double radius, double wobble, int segments = 8) {
    const double pi = std::acos(-1.0);
    const double arc = 2 * pi / segments;
    const double handle = 4.0 / 3 * std::tan(arc / 4);  // control distance per unit radius
    auto radiusAt = [&](int i) { return radius * (1 + wobble * ((i % 3) - 1)); };
    auto anchor = [&](int i) {
        const double a = arc * i;
        return point{centre.x + radiusAt(i) * std::cos(a), centre.y + radiusAt(i) * std::sin(a)};
    };
    bezier_list path;
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        const point from = anchor(i), to = anchor(j);
        const double a0 = arc * i, a1 = arc * (i + 1);
        const double h0 = handle * radiusAt(i), h1 = handle * radiusAt(j);
        path.push_back({from,
                        {from.x - h0 * std::sin(a0), from.y + h0 * std::cos(a0)},
                        {to.x + h1 * std::sin(a1), to.y - h1 * std::cos(a1)},
                        to});
    }
    return path;
}

// Rows and columns of round shapes of 8 curved segments, 30 points apart, in the host's
// coordinates (y negative down the page).
inline bezier_list_list gridSheet(int columns, int rows) {
    constexpr double kCellSize = 30;  // points
    bezier_list_list paths;
    paths.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const point centre{(column + 0.5) * kCellSize, -(row + 0.5) * kCellSize};
            const double radius = 6 + (row * 7 + column * 3) % 8;
            paths.push_back(roundShape(centre, radius, 0.04 * ((row + column) % 4)));
        }
    }
    return paths;
}

// The dense sheet: 10,000 paths, 80,000 curved segments.
inline bezier_list_list denseSheet() {
    return gridSheet(100, 100);
}

// Its marks, as collected (y mirrored), 25.5 points in from the corners of the 3000-point square.
inline point_list denseSheetMarks() {
    return {{25.5, 25.5}, {2974.5, 25.5}, {25.5, 2974.5}, {2974.5, 2974.5}};
}

// One million segments: 125,000 paths on a sheet 7500 points wide and 15,000 long.
inline bezier_list_list millionSegmentSheet() {
    return gridSheet(250, 500);
}

// A random sheet, the same for the same seed on every platform: the numbers come from the raw
// bits of the generator, not from a distribution whose algorithm the library chooses.
class RandomSheet {
public:
    explicit RandomSheet(std::uint64_t seed) : bits_(seed) {}

    // Uniform in [low, high).
    double uniform(double low, double high) {
        const double unit = static_cast<double>(bits_() >> 11) * 0x1p-53;
        return low + (high - low) * unit;
    }

    int below(int n) { return static_cast<int>(bits_() % static_cast<std::uint64_t>(n)); }

    point pointNear(point c, double spread) {
        return {c.x + uniform(-spread, spread), c.y + uniform(-spread, spread)};
    }

    // Paths of connected segments, each of a random kind: curves of every size, straight
    // segments, control points on one anchor only, cusps, loops back to the start, dots.
    bezier_list_list paths(int count) {
        bezier_list_list result;
        for (int i = 0; i < count; ++i) {
            bezier_list& path = result.emplace_back();
            point at{uniform(-50, 650), uniform(-900, 50)};
            const int segments = below(7);
            for (int j = 0; j < segments; ++j) {
                constexpr double kSizes[] = {1e-3, 1e-2, 0.1, 1, 10, 100, 1000};
                const double size = kSizes[below(7)] * uniform(0.5, 1);
                const point end = pointNear(at, size);
                bezier b{at, pointNear(at, size), pointNear(end, size), end};
                reshape(b, below(8));
                path.push_back(b);
                at = b.p3;
            }
        }
        return result;
    }

    // Kinds 0 to 4 reshape the segment; any other kind leaves it a plain curve.
    static void reshape(bezier& b, int kind) {
        if (kind == 0) {  // straight, as the host gives it
            b.p1 = b.p0;
            b.p2 = b.p3;
        } else if (kind == 1) {  // one control point on its anchor
            b.p1 = b.p0;
        } else if (kind == 2) {  // a cusp: p3 - p0 = p1 - p2
            b.p2 = {b.p1.x - (b.p3.x - b.p0.x), b.p1.y - (b.p3.y - b.p0.y)};
        } else if (kind == 3) {  // back to its start
            b.p3 = b.p0;
        } else if (kind == 4) {  // a dot
            b.p1 = b.p2 = b.p3 = b.p0;
        }
    }

    point_list marks() {
        point_list result(static_cast<std::size_t>(1 + below(4)));
        for (point& m : result) m = {uniform(0, 600), uniform(0, 850)};
        return result;
    }

private:
    std::mt19937_64 bits_;
};

}  // namespace tarnis::test
