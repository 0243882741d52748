#include "outline/cut_lines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "outline/coverage_tracing.h"
#include "outline/dents.h"

namespace tarnis::outline {

namespace {

// The outer boundaries of the covered regions that are not specks, each clockwise on the page.
// What lies inside a hole lies inside the boundary too, so only the outermost regions matter once
// holes are filled.
Rings regionsWorthCutting(const Rings& coverage, double minArea) {
    Rings kept;
    for (region& r : outermostRegions(coverage)) {
        if (r.area < minArea) continue;
        if (signedArea(r.boundary) < 0) std::reverse(r.boundary.begin(), r.boundary.end());
        kept.push_back(std::move(r.boundary));
    }
    return kept;
}

double length(const point& v) {
    return std::hypot(v.x, v.y);
}

point direction(const point& from, const point& to) {
    const point v{to.x - from.x, to.y - from.y};
    const double l = length(v);
    return l > 0 ? point{v.x / l, v.y / l} : point{};
}

// Positive where the way from direction u to direction w turns clockwise on the page (y down),
// as a clockwise ring turns at its convex points.
double turnOf(const point& u, const point& w) {
    return u.x * w.y - u.y * w.x;
}

// The angle between the lines of directions u and w, 0 to pi.
double angleBetween(const point& u, const point& w) {
    return std::atan2(std::abs(turnOf(u, w)), u.x * w.x + u.y * w.y);
}

// How far p lies on the outer side of the line through a in direction u, for a clockwise ring.
double outside(const point& p, const point& a, const point& u) {
    return u.x * (a.y - p.y) - u.y * (a.x - p.x);
}

// A ring walked by its length: the point at any distance along it from its first point.
class RingByLength {
public:
    explicit RingByLength(const Ring& ring) : ring_(ring), at_(ring.size() + 1, 0) {
        for (std::size_t i = 0; i < ring.size(); ++i)
            at_[i + 1] = at_[i] + length({ring[(i + 1) % ring.size()].x - ring[i].x,
                                          ring[(i + 1) % ring.size()].y - ring[i].y});
    }
    double total() const { return at_.back(); }
    // The first point lying beyond s (0 to the length): where a walk from s meets the ring's
    // points.
    std::size_t firstPointAfter(double s) const {
        const auto i = std::upper_bound(at_.begin(), at_.end() - 1, s) - at_.begin();
        return static_cast<std::size_t>(i) % ring_.size();
    }
    double at(std::size_t i) const { return at_[i]; }
    // Along the ring from its first point, either way round.
    point pointAt(double s) const {
        s = std::fmod(s, total());
        if (s < 0) s += total();
        const std::size_t i = static_cast<std::size_t>(
            std::upper_bound(at_.begin(), at_.end() - 1, s) - at_.begin() - 1);
        const point& a = ring_[i];
        const point& b = ring_[(i + 1) % ring_.size()];
        const double span = at_[i + 1] - at_[i];
        const double f = span > 0 ? (s - at_[i]) / span : 0;
        return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
    }

private:
    const Ring& ring_;
    std::vector<double> at_;  // of each point, and the whole length last
};

// A tip put back: the ring from `from` to `to` (lengths along it) gives way to the two points
// there and the tip between them.
struct RestoredTip {
    double from = 0, to = 0;
    point start, tip, end;
};

// The tip that the tracing rounded off around point i of the ring, when there is one: the sides'
// lines taken far enough from the tip that they are a few pixels wide there, straight, meeting
// ahead of the rounded end, no farther from it than a tip of that angle fades at this pixel size
// (where it is about half a pixel wide), with the rounded end inside both lines.
std::optional<RestoredTip> lostTip(const Ring& ring, const RingByLength& along, std::size_t i,
                                   double pixel) {
    const double s = along.at(i);
    auto sides = [&](double near, double far) {
        return std::pair{direction(along.pointAt(s - far), along.pointAt(s - near)),
                         direction(along.pointAt(s + near), along.pointAt(s + far))};
    };
    // The tip's angle from close by; for a narrow tip, whose end the tracing blurs over many
    // pixels, from farther along its sides.
    auto [u0, w0] = sides(4 * pixel, 12 * pixel);
    double rough = M_PI - angleBetween(u0, w0);
    if (turnOf(u0, w0) <= 0 || rough < M_PI / 6) {
        std::tie(u0, w0) = sides(20 * pixel, 40 * pixel);
        rough = M_PI - angleBetween(u0, w0);
    }
    if (turnOf(u0, w0) <= 0 || rough < M_PI / 180) return std::nullopt;
    const double near = std::clamp(1.5 * pixel / std::tan(rough / 2), 3 * pixel, 80 * pixel);
    const double far = near + std::max(near, 10 * pixel);
    if (2 * far > along.total()) return std::nullopt;
    const auto [u, w] = sides(near, far);
    const double sine = turnOf(u, w);
    const double angle = M_PI - angleBetween(u, w);
    if (sine <= 0 || angle < M_PI / 180) return std::nullopt;
    const point b = along.pointAt(s - near), c = along.pointAt(s + near);
    // Straight sides: on their lines all along, to the tracing's waver. (A curved side, which a
    // line extended from it would overshoot, is no side of a lost tip.)
    const double slack = pixel / 2;
    for (int k = 1; k < 8; ++k) {
        const double d = near + (far - near) * k / 8;
        if (std::abs(outside(along.pointAt(s - d), b, u)) > slack / 2 ||
            std::abs(outside(along.pointAt(s + d), c, w)) > slack / 2)
            return std::nullopt;
    }
    // b + t u = c - t' w: the lines meet ahead of b and behind c.
    const point bc{c.x - b.x, c.y - b.y};
    if (turnOf(bc, w) / sine < 0 || turnOf(u, bc) / sine < 0) return std::nullopt;
    const double t = turnOf(bc, w) / sine;
    const point tip{b.x + t * u.x, b.y + t * u.y};
    // A tip fades where it is narrower than about half a pixel; the corner of the squares the
    // tracing interpolates between adds up to a pixel and a half.
    const double reach = pixel * (0.5 / std::tan(angle / 2) + 1.5);
    double nearest = INFINITY;
    const std::size_t n = ring.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t j = (i + n - k) % n;  // back from i, then on
        if (k > 0 && std::abs(std::remainder(along.at(j) - s, along.total())) >= near) break;
        if (outside(ring[j], b, u) > slack || outside(ring[j], c, w) > slack) return std::nullopt;
        nearest = std::min(nearest, length({tip.x - ring[j].x, tip.y - ring[j].y}));
    }
    for (std::size_t k = 1; k < n; ++k) {
        const std::size_t j = (i + k) % n;
        if (std::abs(std::remainder(along.at(j) - s, along.total())) >= near) break;
        if (outside(ring[j], b, u) > slack || outside(ring[j], c, w) > slack) return std::nullopt;
        nearest = std::min(nearest, length({tip.x - ring[j].x, tip.y - ring[j].y}));
    }
    if (nearest > reach) return std::nullopt;
    return RestoredTip{s - near, s + near, b, tip, c};
}

// How sharply the ring turns at point i, over `span` either side: the angle, convex positive.
double sharpness(const RingByLength& along, const point& p, std::size_t i, double span) {
    const point u = direction(along.pointAt(along.at(i) - span), p);
    const point w = direction(p, along.pointAt(along.at(i) + span));
    const double angle = angleBetween(u, w);
    return turnOf(u, w) > 0 ? angle : -angle;
}

// A clockwise ring traced from pixels with the sharp tips restored that the tracing rounded off
// short (see CutLineSettings::tracedPixel): where it turns by more than 60 degrees within a few
// pixels, the rounded end gives way to the point where the sides' lines meet, when that is no
// farther than such a tip fades. A rounding wider than the pixels is kept. The ring only grows,
// but for the tracing's waver (half a pixel at most).
Ring withTipsRestored(const Ring& ring, double pixel) {
    const std::size_t n = ring.size();
    if (n < 4 || pixel <= 0) return ring;
    const RingByLength along(ring);
    if (along.total() <= 0) return ring;
    std::vector<std::pair<double, std::size_t>> candidates;  // sharpest first
    for (std::size_t i = 0; i < n; ++i) {
        const double turn = sharpness(along, ring[i], i, 4 * pixel);
        if (turn > M_PI / 3) candidates.push_back({-turn, i});
    }
    std::sort(candidates.begin(), candidates.end());
    std::vector<RestoredTip> tips;
    auto overlaps = [&](const RestoredTip& a, const RestoredTip& b) {
        return std::abs(std::remainder((a.from + a.to - b.from - b.to) / 2, along.total())) <
               (a.to - a.from + b.to - b.from) / 2;
    };
    // Of the tips found around the same end (from each of its points), the one reaching
    // farthest out of the ring.
    auto reachOut = [](const RestoredTip& t) {
        const point middle{(t.start.x + t.end.x) / 2, (t.start.y + t.end.y) / 2};
        return length({t.tip.x - middle.x, t.tip.y - middle.y});
    };
    for (const auto& [turn, i] : candidates) {
        const std::optional<RestoredTip> tip = lostTip(ring, along, i, pixel);
        if (!tip) continue;
        const auto same = std::find_if(tips.begin(), tips.end(),
                                       [&](const RestoredTip& t) { return overlaps(t, *tip); });
        if (same == tips.end())
            tips.push_back(*tip);
        else if (reachOut(*tip) > reachOut(*same) &&
                 std::none_of(tips.begin(), tips.end(), [&](const RestoredTip& t) {
                     return &t != &*same && overlaps(t, *tip);
                 }))
            *same = *tip;
    }
    if (tips.empty()) return ring;
    // Around the ring from the first tip: each tip, then the points up to the next.
    auto after = [&](double from, double s) {  // how far along the ring s lies past `from`
        const double d = std::fmod(s - from, along.total());
        return d < 0 ? d + along.total() : d;
    };
    std::sort(tips.begin(), tips.end(), [&](const RestoredTip& a, const RestoredTip& b) {
        return after(tips.front().from, a.from) < after(tips.front().from, b.from);
    });
    Ring restored;
    restored.reserve(n + 3 * tips.size());
    for (std::size_t k = 0; k < tips.size(); ++k) {
        const RestoredTip& tip = tips[k];
        restored.insert(restored.end(), {tip.start, tip.tip, tip.end});
        const double gap = after(tip.to, tips[(k + 1) % tips.size()].from);
        const double to = std::fmod(tip.to, along.total());
        std::size_t j = along.firstPointAfter(to < 0 ? to + along.total() : to);
        for (std::size_t count = 0; count < n; ++count, j = (j + 1) % n) {
            const double d = after(tip.to, along.at(j));
            if (d <= 0 || d >= gap) break;
            restored.push_back(ring[j]);
        }
    }
    return restored;
}

}  // namespace

Rings cutLinesFromCoverage(const Rings& coverage, const CutLineSettings& settings) {
    Rings regions = regionsWorthCutting(coverage, settings.minArea);
    if (regions.empty()) return {};
    for (Ring& region : regions)
        region = withShallowDentsBridged(withTipsRestored(region, settings.tracedPixel),
                                         settings.dentDepth);

    // The growth unites what it grows: grown outlines that touch are one line, and a gap they
    // enclose together is no cut of its own.
    Rings lines = grow(regions, settings.offset, settings.tolerance, grown_holes::filled);
    // Where two grown pieces meet at a concave join the union can leave a notch a few
    // micrometres deep: points that close together go.
    lines = withoutNearPoints(lines, settings.tolerance);
    for (Ring& line : lines) {
        // Straight stretches lose the points they do not need; curves keep theirs.
        if (signedArea(line) < 0) std::reverse(line.begin(), line.end());
        line = simplified(withShallowDentsBridged(line, settings.tolerance), settings.tolerance);
    }
    std::sort(lines.begin(), lines.end(), [](const Ring& a, const Ring& b) {
        const box ba = boundsOf({a}), bb = boundsOf({b});
        return std::tie(ba.top, ba.left, ba.bottom, ba.right) <
               std::tie(bb.top, bb.left, bb.bottom, bb.right);
    });
    return lines;
}

}  // namespace tarnis::outline
