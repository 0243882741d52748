/*
 * Turns lib2geom paths into lists of cubic beziers, and packs such lists into less memory.
 * cubicSegments walks a path's curves in order, and appendSegment picks the conversion by curve
 * type: cubics are copied, quadratics raised, lines written straight, and what is left goes
 * through lib2geom's s-basis approximation. PackedSegments leaves out points that repeat a
 * neighbour bit for bit and notes per segment what it stored. Its constructor and unpacked() must
 * agree on the order of the stored points: own start, controls, end.
 */
#include "cubic_segments.h"

#include <2geom/bezier-curve.h>
#include <2geom/elliptical-arc.h>
#include <2geom/exception.h>
#include <2geom/sbasis-to-bezier.h>

#include <cstring>

#include "user_error.h"

namespace tarnis::cli {

namespace {

// Below the tolerance asked for: what lib2geom bounds is each coordinate's error, not the distance.
constexpr double kSbasisShare = 0.5;

point toPoint(const Geom::Point& p) {
    return {p[Geom::X], p[Geom::Y]};
}

bezier straight(const Geom::Point& from, const Geom::Point& to) {
    return {toPoint(from), toPoint(from), toPoint(to), toPoint(to)};
}

// A quadratic (p0, q, p2) is the cubic (p0, p0 + 2/3 (q - p0), p2 + 2/3 (q - p2), p2).
bezier elevated(const Geom::QuadraticBezier& quadratic) {
    // On one axis, p0 = 0, q = 3 and p2 = 6 give controls at 0 + 2/3 * 3 = 2 and 6 - 2/3 * 3 = 4.
    const Geom::Point p0 = quadratic[0], q = quadratic[1], p2 = quadratic[2];
    return {toPoint(p0), toPoint(p0 + (q - p0) * (2.0 / 3.0)), toPoint(p2 + (q - p2) * (2.0 / 3.0)),
            toPoint(p2)};
}

void appendCubicsOf(const Geom::Path& cubicPath, bezier_list& out) {
    for (const Geom::Curve& curve : cubicPath) {
        if (const auto* cubic = dynamic_cast<const Geom::CubicBezier*>(&curve)) {
            out.push_back({toPoint((*cubic)[0]), toPoint((*cubic)[1]), toPoint((*cubic)[2]),
                           toPoint((*cubic)[3])});
        } else {
            // A curve of another type becomes its chord, which keeps the chain of segments joined.
            out.push_back(straight(curve.initialPoint(), curve.finalPoint()));
        }
    }
}

void appendSegment(const Geom::Curve& curve, double tolerance, bezier_list& out) {
    if (const auto* cubic = dynamic_cast<const Geom::CubicBezier*>(&curve)) {
        out.push_back({toPoint((*cubic)[0]), toPoint((*cubic)[1]), toPoint((*cubic)[2]),
                       toPoint((*cubic)[3])});
    } else if (const auto* quadratic = dynamic_cast<const Geom::QuadraticBezier*>(&curve)) {
        out.push_back(elevated(*quadratic));
    } else if (curve.isLineSegment()) {
        // Lines, and arcs that SVG draws as lines (a zero radius).
        out.push_back(straight(curve.initialPoint(), curve.finalPoint()));
    } else {
        try {
            appendCubicsOf(
                Geom::cubicbezierpath_from_sbasis(curve.toSBasis(), tolerance * kSbasisShare), out);
        } catch (const Geom::Exception& error) {
            // The library's exception becomes a UserError that keeps its text.
            throw UserError(std::string("an arc cannot be turned into cubics: ") + error.what());
        }
    }
}

// The same bits: -0 and 0 print differently in the job, and a NaN is never equal to itself.
bool identical(const point& a, const point& b) {
    return std::memcmp(&a, &b, sizeof(point)) == 0;
}

}  // namespace

PackedSegments::PackedSegments(const bezier_list& segments) {
    kinds_.reserve(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const bezier& b = segments[i];
        std::uint8_t kind = 0;
        // The first segment has no predecessor and so stores its start; unpacked() relies on this
        // when it calls segments.back(). Lines A-B and B-C give the points A, B, C and the kinds
        // 2, 0.
        if (i == 0 || !identical(b.p0, segments[i - 1].p3)) {
            kind |= kOwnStart;
            points_.push_back(b.p0);
        }
        // One control off its anchor is enough to make a curve, and then both are stored.
        if (!identical(b.p1, b.p0) || !identical(b.p2, b.p3)) {
            kind |= kCurve;
            points_.push_back(b.p1);
            points_.push_back(b.p2);
        }
        points_.push_back(b.p3);
        kinds_.push_back(kind);
    }
    // kinds_ was reserved at its final size, but points_ grew step by step and may hold spare
    // capacity.
    points_.shrink_to_fit();
}

bezier_list PackedSegments::unpacked() const {
    bezier_list segments;
    segments.reserve(kinds_.size());
    std::size_t next = 0;
    for (const std::uint8_t kind : kinds_) {
        bezier b;
        b.p0 = kind & kOwnStart ? points_[next++] : segments.back().p3;
        if (kind & kCurve) {
            b.p1 = points_[next++];
            b.p2 = points_[next++];
            b.p3 = points_[next++];
        } else {
            // The end is read first because p2 is copied from it.
            b.p3 = points_[next++];
            b.p1 = b.p0;
            b.p2 = b.p3;
        }
        segments.push_back(b);
    }
    return segments;
}

double arcTolerance() {
    return mmToPoints(0.001);
}

bezier_list cubicSegments(const Geom::Path& path, double tolerance) {
    bezier_list segments;
    for (const Geom::Curve& curve : path) appendSegment(curve, tolerance, segments);
    return segments;
}

bezier_list_list cubicSegments(const Geom::PathVector& paths, double tolerance) {
    bezier_list_list lists;
    for (const Geom::Path& path : paths) lists.push_back(cubicSegments(path, tolerance));
    return lists;
}

}  // namespace tarnis::cli
