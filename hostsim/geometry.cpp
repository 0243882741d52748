/*
 * Computes the curves and extents of art, builds the host's shapes as paths, and picks the layers
 * to print. Bounds are built from the bottom up: segmentOf() turns a pair of neighbouring anchors
 * into a cubic, the cubic's ends and turning points give its box, and unite() merges the boxes
 * through paths and nested groups. An empty optional stands for "no extent" throughout. Nothing
 * here keeps state or changes its input, but printedLayers() returns pointers into the document it
 * was given.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace hostsim {
namespace {

constexpr double kKappa = 0.5522847498;

// The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
Point evaluate(const Cubic& c, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c.p0.x + b * c.p1.x + d * c.p2.x + e * c.p3.x,
            a * c.p0.y + b * c.p1.y + d * c.p2.y + e * c.p3.y};
}

// The parameters in (0, 1) where one coordinate of the cubic has a turning point: the roots of
// the derivative, a quadratic in t.
void addTurningPoints(double p0, double p1, double p2, double p3, std::vector<double>& ts) {
    // Coefficients of a*t^2 + b*t + c, the derivative divided by 3, which leaves its roots
    // unchanged.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    // The ends are left out because cubicBounds() starts with 0 and 1 in any case.
    auto keep = [&ts](double t) {
        if (t > 0 && t < 1) ts.push_back(t);
    };
    // Without a square term the quadratic formula would divide by zero. Coordinates 0, 1, 1, 0
    // give a = 0, b = -2, c = 1 and so one turning point at t = 0.5. When b vanishes as well, the
    // coordinate has no single turning point.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12) keep(-c / b);
        return;
    }
    const double discriminant = b * b - 4 * a * c;
    // With no real root the coordinate runs one way only, and its extremes are at the ends.
    if (discriminant < 0) return;
    const double root = std::sqrt(discriminant);
    keep((-b + root) / (2 * a));
    keep((-b - root) / (2 * a));
}

Bounds pointBounds(Point p) {
    return {p.x, p.y, p.x, p.y};
}

Bounds cubicBounds(const Cubic& c) {
    std::vector<double> ts{0, 1};
    addTurningPoints(c.p0.x, c.p1.x, c.p2.x, c.p3.x, ts);
    addTurningPoints(c.p0.y, c.p1.y, c.p2.y, c.p3.y, ts);
    std::optional<Bounds> box;
    // Turning points of x and y can share one list: each parameter yields a point on the curve, so
    // none can make the box too large.
    for (double t : ts) box = unite(box, pointBounds(evaluate(c, t)));
    return *box;
}

Point rotate(Point p, Point centre, double angle) {
    if (angle == 0) return p;  // exactly where it was, not moved there and back
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    const double cosine = std::cos(angle), sine = std::sin(angle);
    return {centre.x + dx * cosine - dy * sine, centre.y + dx * sine + dy * cosine};
}

}  // namespace

std::optional<Cubic> segmentOf(const Art& path, int segment) {
    const int count = static_cast<int>(path.anchors.size());
    if (segment < 0 || segment >= count) return std::nullopt;
    // Four anchors give segments 0 to 3 when closed, with 3 leading back to anchor 0, but only 0
    // to 2 when open.
    const bool closing = segment == count - 1;
    if (closing && !path.closed) return std::nullopt;
    const Anchor& from = path.anchors[static_cast<size_t>(segment)];
    const Anchor& to = path.anchors[closing ? 0 : static_cast<size_t>(segment) + 1];
    return Cubic{from.anchor, from.out, to.in, to.anchor};
}

std::optional<Bounds> unite(std::optional<Bounds> a, std::optional<Bounds> b) {
    if (!a) return b;
    if (!b) return a;
    // With y growing upwards, the union takes the greater top and the lesser bottom.
    return Bounds{std::min(a->left, b->left), std::max(a->top, b->top),
                  std::max(a->right, b->right), std::min(a->bottom, b->bottom)};
}

std::optional<Bounds> artBounds(const Art& art) {
    std::optional<Bounds> box;
    switch (art.kind) {
        case ArtKind::path:
            // A single anchor of an open path has no segment, so without this case it would have
            // no bounds; it gets a box of zero size.
            if (art.anchors.size() == 1) return pointBounds(art.anchors[0].anchor);
            for (int j = 0; j < static_cast<int>(art.anchors.size()); ++j) {
                if (auto cubic = segmentOf(art, j)) box = unite(box, cubicBounds(*cubic));
            }
            return box;
        case ArtKind::group:
        case ArtKind::compoundPath:
            for (const Art& child : art.children) box = unite(box, artBounds(child));
            return box;
        case ArtKind::pointText: {
            // Approximate: half an em per character, one em tall, from the baseline up.
            const double width = 0.5 * kTextSize * static_cast<double>(art.text.size());
            // For "50000001" at (20, -60) the width is 0.5 * 12 * 8 = 48, so the box runs from x =
            // 20 to 68 and from y = -60 up to -48.
            return Bounds{art.textAnchor.x, art.textAnchor.y + kTextSize, art.textAnchor.x + width,
                          art.textAnchor.y};
        }
    }
    return box;
}

std::vector<const Layer*> printedLayers(const Document& document) {
    std::vector<const Layer*> layers;
    // Walked backwards because index 0 is the top layer and must be painted last. The pointers
    // hold only while the document's layer list is unchanged.
    for (auto layer = document.layers.rbegin(); layer != document.layers.rend(); ++layer) {
        if (layer->visible && layer->printable) layers.push_back(&*layer);
    }
    return layers;
}

Art lineShape(Point from, Point to) {
    Art line;
    line.anchors = {corner(from), corner(to)};
    return line;
}

Art rectangleShape(double top, double left, double bottom, double right, bool reversed) {
    Art rect;
    rect.closed = true;
    rect.anchors = {corner({left, top}), corner({right, top}), corner({right, bottom}),
                    corner({left, bottom})};
    // The reversed path starts at the bottom-left corner. Its controls need no swap, as they lie
    // on the corners.
    if (reversed) std::reverse(rect.anchors.begin(), rect.anchors.end());
    return rect;
}

Art ellipseShape(Point centre, double width, double height, double rotation, bool reversed) {
    const double rx = width / 2, ry = height / 2;
    const double kx = kKappa * rx, ky = kKappa * ry;
    const double cx = centre.x, cy = centre.y;
    // Counter-clockwise in y-up coordinates: right, top, left, bottom. Each anchor's "in" control
    // comes from the previous anchor's side, its "out" control leads to the next.
    std::vector<Anchor> anchors = {
        {{cx + rx, cy}, {cx + rx, cy - ky}, {cx + rx, cy + ky}},
        {{cx, cy + ry}, {cx + kx, cy + ry}, {cx - kx, cy + ry}},
        {{cx - rx, cy}, {cx - rx, cy + ky}, {cx - rx, cy - ky}},
        {{cx, cy - ry}, {cx - kx, cy - ry}, {cx + kx, cy - ry}},
    };
    if (reversed) {
        std::reverse(anchors.begin(), anchors.end());
        // Running the other way, the control that led out of an anchor now leads into it.
        // Reversing the order alone would attach the controls to the wrong sides and twist the
        // curve.
        for (Anchor& anchor : anchors) std::swap(anchor.in, anchor.out);
    }
    Art ellipse;
    ellipse.closed = true;
    for (Anchor& anchor : anchors) {
        // Anchor and controls turn about the same centre, which keeps the shape of the curve.
        ellipse.anchors.push_back({rotate(anchor.anchor, centre, rotation),
                                   rotate(anchor.in, centre, rotation),
                                   rotate(anchor.out, centre, rotation)});
    }
    return ellipse;
}

}  // namespace hostsim
