// Outlines of the kinds of designs stickers are made of, in points around or from the origin,
// for the placement tests and benchmark.
#pragma once

#include <cmath>

#include "outline/polygon.h"

namespace tarnis::outline::shapes {

inline Ring rectangle(double left, double top, double right, double bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

inline Ring star(double outer, double inner, int spikes) {
    Ring ring;
    for (int i = 0; i < 2 * spikes; ++i) {
        const double a = M_PI * i / spikes, r = i % 2 ? inner : outer;
        ring.push_back({r * std::sin(a), -r * std::cos(a)});
    }
    return ring;
}

inline Ring circle(double r, int points = 64) {
    Ring ring;
    for (int i = 0; i < points; ++i)
        ring.push_back({r * std::cos(2 * M_PI * i / points), r * std::sin(2 * M_PI * i / points)});
    return ring;
}

// An L of two bars `w` wide and `l` long.
inline Ring ell(double l, double w) {
    return {{0, 0}, {w, 0}, {w, l - w}, {l, l - w}, {l, l}, {0, l}};
}

inline Ring triangle(double side) {
    return {{0, 0}, {side, 0}, {side / 2, side * std::sqrt(3) / 2}};
}

// The classic heart curve, `size` across, as a 96-point ring.
inline Ring heart(double size) {
    Ring ring;
    for (int i = 0; i < 96; ++i) {
        const double t = 2 * M_PI * i / 96;
        const double x = 16 * std::pow(std::sin(t), 3);
        const double y =
            -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
        ring.push_back({x * size / 32, y * size / 32});
    }
    return ring;
}

}  // namespace tarnis::outline::shapes
