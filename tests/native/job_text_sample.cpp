// Prints the job text of a fixed sheet, without a line break, so that the native and the Windows
// build of the core can be compared byte for byte. Exits 1, printing nothing, if the job is
// refused.
#include <cstdio>
#include <optional>
#include <string_view>

#include "geometry.h"
#include "job_text.h"

namespace {

using namespace tarnis;

// The usual approximation of a quarter circle by one cubic: control points at this fraction of the
// radius from their anchors.
constexpr double kKappa = 0.5522847498307936;

bezier straightSegment(point from, point to) {
    return {from, from, to, to};
}

// A closed ellipse about c, in four quarters, starting at its right end and turning clockwise on
// the page (the host's y grows upward).
bezier_list ellipse(point c, double rx, double ry) {
    const double kx = rx * kKappa, ky = ry * kKappa;
    const point right{c.x + rx, c.y}, bottom{c.x, c.y - ry}, left{c.x - rx, c.y},
        top{c.x, c.y + ry};
    return {
        {right, {right.x, right.y - ky}, {bottom.x + kx, bottom.y}, bottom},
        {bottom, {bottom.x - kx, bottom.y}, {left.x, left.y - ky}, left},
        {left, {left.x, left.y + ky}, {top.x - kx, top.y}, top},
        {top, {top.x + kx, top.y}, {right.x, right.y + ky}, right},
    };
}

// A closed rectangle with rounded corners of radius r: straight sides and curved corners.
bezier_list roundedRectangle(double left, double top, double right, double bottom, double r) {
    const double k = r * kKappa;
    return {
        straightSegment({left + r, top}, {right - r, top}),
        {{right - r, top}, {right - r + k, top}, {right, top - r + k}, {right, top - r}},
        straightSegment({right, top - r}, {right, bottom + r}),
        {{right, bottom + r},
         {right, bottom + r - k},
         {right - r + k, bottom},
         {right - r, bottom}},
        straightSegment({right - r, bottom}, {left + r, bottom}),
        {{left + r, bottom}, {left + r - k, bottom}, {left, bottom + r - k}, {left, bottom + r}},
        straightSegment({left, bottom + r}, {left, top - r}),
        {{left, top - r}, {left, top - r + k}, {left + r - k, top}, {left + r, top}},
    };
}

bezier_list_list creasePaths() {
    return {
        ellipse({200, -300}, 80, 80),
        // An open S-curve, and an open path whose control points lie on the line it draws.
        {{{60, -500}, {160, -420}, {60, -620}, {180, -560}},
         {{180, -560}, {300, -500}, {240, -700}, {330, -640}}},
        {{{400, -100}, {420, -100}, {500, -100}, {540, -100}}},
        // A closed triangle of straight segments.
        {straightSegment({350, -700}, {450, -800}), straightSegment({450, -800}, {300, -790}),
         straightSegment({300, -790}, {350, -700})},
    };
}

bezier_list_list cutPaths() {
    const double left = mmToPoints(15), top = -mmToPoints(20);
    return {
        roundedRectangle(left, top, 595.28 - left, -841.89 + mmToPoints(20), mmToPoints(6)),
        {},
        ellipse({420, -420}, 95.5, 41.25),
        // A small circle that bends sharply within every step.
        ellipse({120, -120}, 2, 2),
        // A cusp, and a wave that runs left of and above the first mark.
        {{{450, -250}, {550, -150}, {350, -150}, {450, -250}}},
        {{{-10, 5}, {40, 80}, {60, -90}, {130, -12.5}}},
    };
}

point_list markCentres() {
    // As collected from the mark layer: y already mirrored, in the host's listing order.
    const double inset = mmToPoints(9);
    return {{595.28 - inset, 841.89 - inset},
            {inset, inset},
            {inset, 841.89 - inset},
            {595.28 - inset, inset}};
}

}  // namespace

int main() {
    const double step = 0.025;
    const double tolerance = mmToPoints(0.025);
    const std::optional<JobText> text = composeJobTextFromPaths(
        "50000123", sortMarkPoints(markCentres()), creasePaths(), cutPaths(), step, tolerance);
    if (!text) return 1;
    for (const std::string_view piece : text->pieces())
        std::fwrite(piece.data(), 1, piece.size(), stdout);
    return 0;
}
