// Paths: their anchors and segments, their paint, and the host's ready-made shapes.
#include <cmath>
#include <cstddef>
#include <string>

#include "geometry.h"
#include "serve.h"

namespace hostsim {
namespace {

static_assert(offsetof(AIPathSuite, GetPathSegments) == 2 * sizeof(AnyProc));
static_assert(offsetof(AIPathSuite, GetPathBezier) == 16 * sizeof(AnyProc));
static_assert(sizeof(AIPathSegment) == 56);
static_assert(sizeof(AIPathStyle) == 376);
static_assert(offsetof(AIShapeConstructionSuite, NewLinePoint) == 20 * sizeof(AnyProc));

constexpr double kTwoPi = 6.283185307179586;

Art& pathArt(Host::State& host, AIArtHandle handle) {
    Art& art = host.art(handle).art();
    // Other art read with path calls is refused, but not counted as a fault: a plug-in may read
    // whatever a user left on a layer without looking at its type first.
    if (art.kind != ArtKind::path) throw HostError{kAIBadParameterErr, ""};
    return art;
}

AIRealPoint toAI(Point p) {
    return {p.x, p.y};
}
Point fromAI(AIRealPoint p) {
    return {p.h, p.v};
}

// --- Path Suite ---------------------------------------------------------------------------------

AIErr getPathSegmentCount(AIArtHandle path, int16_t* count) {
    return serve(kAIPathSuite, "GetPathSegmentCount", outs(count), [&](Host::State& host) -> AIErr {
        out(count) = static_cast<int16_t>(pathArt(host, path).anchors.size());
        return kAINoErr;
    });
}

// A smooth anchor has its two control points on opposite sides of it, on one straight line;
// any other is a corner.
bool isCorner(const Anchor& a) {
    const double inX = a.in.x - a.anchor.x, inY = a.in.y - a.anchor.y;
    const double outX = a.out.x - a.anchor.x, outY = a.out.y - a.anchor.y;
    if ((inX == 0 && inY == 0) || (outX == 0 && outY == 0)) return true;
    const double cross = inX * outY - inY * outX, dot = inX * outX + inY * outY;
    const double scale = std::hypot(inX, inY) * std::hypot(outX, outY);
    return !(dot < 0 && std::abs(cross) <= 1e-9 * scale);
}

AIErr getPathSegments(AIArtHandle path, int16_t first, int16_t count, AIPathSegment* segments) {
    return serve(
        kAIPathSuite, "GetPathSegments", outs(SegmentsOut{segments, count}),
        [&](Host::State& host) -> AIErr {
            const std::vector<Anchor>& anchors = pathArt(host, path).anchors;
            if (first < 0 || count < 0 || first + count > static_cast<int>(anchors.size())) {
                return kAIBadParameterErr;
            }
            if (count > 0) out(segments);
            for (int i = 0; i < count; ++i) {
                const Anchor& anchor = anchors[static_cast<size_t>(first + i)];
                segments[i] = {toAI(anchor.anchor), toAI(anchor.in), toAI(anchor.out),
                               isCorner(anchor) ? 1 : 0};
            }
            return kAINoErr;
        });
}

// The cubic the host gives for a segment index: from anchor j to anchor j + 1, and at the last
// index what the host's header documents for it, which is not the closing cubic: an open path
// wraps round to its first anchor, a closed one gives four equal points. A plug-in that takes
// the last index for the closing cubic gets a wrong job here, as on the host.
std::optional<Cubic> hostBezier(const Art& path, int segment) {
    const int count = static_cast<int>(path.anchors.size());
    if (segment < 0 || segment >= count) return std::nullopt;
    if (segment < count - 1) return segmentOf(path, segment);
    const Anchor& last = path.anchors.back();
    if (path.closed) return Cubic{last.anchor, last.anchor, last.anchor, last.anchor};
    const Anchor& start = path.anchors.front();
    return Cubic{last.anchor, last.out, start.in, start.anchor};
}

AIErr getPathBezier(AIArtHandle path, int16_t segment, AIRealBezier* bezier) {
    return serve(kAIPathSuite, "GetPathBezier", outs(bezier), [&](Host::State& host) -> AIErr {
        out(bezier);
        std::optional<Cubic> cubic = hostBezier(pathArt(host, path), segment);
        if (!cubic) return kAIBadParameterErr;
        *bezier = {toAI(cubic->p0), toAI(cubic->p1), toAI(cubic->p2), toAI(cubic->p3)};
        return kAINoErr;
    });
}

AIErr setPathSegmentSelected(AIArtHandle path, int16_t segment, int16_t) {
    // Segment selection is not modelled; the call is checked and accepted.
    return serve(kAIPathSuite, "SetPathSegmentSelected", [&](Host::State& host) -> AIErr {
        const size_t count = pathArt(host, path).anchors.size();
        require(segment >= 0 && static_cast<size_t>(segment) < count, "segment out of range");
        return kAINoErr;
    });
}

AIErr getPathClosed(AIArtHandle path, AIBoolean* closed) {
    return serve(kAIPathSuite, "GetPathClosed", outs(closed), [&](Host::State& host) -> AIErr {
        out(closed) = pathArt(host, path).closed ? 1 : 0;
        return kAINoErr;
    });
}

// --- Path Style Suite ---------------------------------------------------------------------------
//
// The host reads all 376 bytes of the record. A record that was not initialised as the host's
// own initialiser does (kinds none, overprint off, width 0, solid, butt, miter, limit 0, clip,
// lock clip and even-odd off, resolution 800) and then set field by field carries stack garbage
// somewhere, which the host paints, clips or dashes with. These checks catch garbage without
// refusing a value a correct plug-in may pass.

constexpr double kResolution = 800;
constexpr double kMostStrokeWidth = 1000;  // points
constexpr double kMostMiterLimit = 500;

bool isBoolean(AIBoolean value) {
    return value == 0 || value == 1;
}

bool isFraction(double value) {
    return value >= 0 && value <= 1;  // false for NaN
}

// What is wrong with a colour, or empty.
std::string colourFault(const AIColor& colour, AIBoolean painted) {
    if (colour.kind < kAIGrayColor || colour.kind > kAINoneColor) {
        return "colour kind " + std::to_string(colour.kind) + " is not a kind the host knows";
    }
    if (!painted) return {};
    switch (colour.kind) {
        case kAIGrayColor:
            return isFraction(colour.c.g.gray) ? "" : "gray value outside 0..1";
        case kAIFourColor: {
            const AIFourColorStyle& f = colour.c.f;
            const bool inRange = isFraction(f.cyan) && isFraction(f.magenta) &&
                                 isFraction(f.yellow) && isFraction(f.black);
            return inRange ? "" : "four-colour component outside 0..1";
        }
        case kAINoneColor:
            return {};
        default:
            return "pattern, custom, gradient and three-colour paint are not modelled";
    }
}

// What is wrong with a style record, or empty.
std::string styleFault(const AIPathStyle& style) {
    const AIBoolean booleans[] = {style.fillPaint,        style.strokePaint, style.fill.overprint,
                                  style.stroke.overprint, style.clip,        style.lockClip,
                                  style.evenodd};
    for (AIBoolean value : booleans) {
        if (!isBoolean(value)) return "a flag that is neither 0 nor 1";
    }
    std::string colour = colourFault(style.fill.color, style.fillPaint);
    if (!colour.empty()) return "fill: " + colour;
    colour = colourFault(style.stroke.color, style.strokePaint);
    if (!colour.empty()) return "stroke: " + colour;
    const AIStrokeStyle& stroke = style.stroke;
    if (!(stroke.width >= 0 && stroke.width <= kMostStrokeWidth))
        return "stroke width out of range";
    if (stroke.dash.length != 0) return "a dashed stroke (dash length not 0)";
    if (stroke.cap < kAIButtCap || stroke.cap > kAIProjectingCap) return "unknown line cap";
    if (stroke.join < kAIMiterJoin || stroke.join > kAIBevelJoin) return "unknown line join";
    if (!(stroke.miterLimit >= 0 && stroke.miterLimit <= kMostMiterLimit)) {
        return "miter limit out of range";
    }
    if (style.resolution != kResolution) return "resolution is not 800";
    return {};
}

// The document keeps percentages; gray is an amount of black ink.
Cmyk percentages(const AIColor& colour) {
    if (colour.kind == kAIGrayColor) return {0, 0, 0, colour.c.g.gray * 100};
    const AIFourColorStyle& f = colour.c.f;
    return {f.cyan * 100, f.magenta * 100, f.yellow * 100, f.black * 100};
}

void applyStyle(const AIPathStyle& style, PaintStyle& paint) {
    paint.fill = style.fillPaint && style.fill.color.kind != kAINoneColor;
    if (paint.fill) paint.fillColor = percentages(style.fill.color);
    paint.stroke = style.strokePaint && style.stroke.color.kind != kAINoneColor;
    if (paint.stroke) paint.strokeColor = percentages(style.stroke.color);
    paint.strokeWidth = style.stroke.width;
    paint.miterLimit = style.stroke.miterLimit;
    paint.lineCap = style.stroke.cap;
    paint.lineJoin = style.stroke.join;
}

AIErr setPathStyle(AIArtHandle path, const AIPathStyle* style) {
    return serve(kAIPathStyleSuite, "SetPathStyle", [&](Host::State& host) -> AIErr {
        require(style != nullptr, "null style");
        Art& art = host.art(path).art();
        require(art.kind == ArtKind::path || art.kind == ArtKind::compoundPath,
                "not path or compound path art");
        const std::string fault = styleFault(*style);
        if (!fault.empty()) throw HostError{kAIBadParameterErr, "style record: " + fault};
        applyStyle(*style, art.style);
        for (Art& child : art.children) child.style = art.style;
        return kAINoErr;
    });
}

// --- Shape Construction Suite -------------------------------------------------------------------

AIErr newLinePoint(const AIRealPoint* start, const AIRealPoint* end, AIArtHandle* line) {
    return serve(
        kAIShapeConstructionSuite, "NewLinePoint", outs(line), [&](Host::State& host) -> AIErr {
            require(start && end, "null point");
            out(line);
            *line = host.handleOf(host.addArtOnTop(lineShape(fromAI(*start), fromAI(*end))));
            return kAINoErr;
        });
}

AIErr newRect(AIReal top, AIReal left, AIReal bottom, AIReal right, AIBoolean reversed,
              AIArtHandle* rect) {
    return serve(kAIShapeConstructionSuite, "NewRect", outs(rect), [&](Host::State& host) -> AIErr {
        out(rect);
        *rect = host.handleOf(
            host.addArtOnTop(rectangleShape(top, left, bottom, right, reversed != 0)));
        return kAINoErr;
    });
}

AIErr newEllipticalPie(AIRealPoint centre, AIReal width, AIReal height, AIReal rotation,
                       AIReal startAngle, AIReal endAngle, AIBoolean reversed, AIArtHandle* pie) {
    return serve(
        kAIShapeConstructionSuite, "NewEllipticalPie", outs(pie), [&](Host::State& host) -> AIErr {
            out(pie);
            // Only the full turn is modelled: the closed ellipse.
            require(std::abs(std::abs(endAngle - startAngle) - kTwoPi) < 1e-9,
                    "only a full turn (0 to 2 pi) is served");
            Art ellipse =
                ellipseShape(fromAI(centre), width, height, rotation + startAngle, reversed != 0);
            *pie = host.handleOf(host.addArtOnTop(std::move(ellipse)));
            return kAINoErr;
        });
}

}  // namespace

SuiteTable pathSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIPathSuite>(suite, [](AIPathSuite& table) {
        table.GetPathSegmentCount = getPathSegmentCount;
        table.GetPathSegments = getPathSegments;
        table.GetPathClosed = getPathClosed;
        table.SetPathSegmentSelected = setPathSegmentSelected;
        table.GetPathBezier = getPathBezier;
    });
}

// Versions 13 and 14 differ only in GetPathStyle, which is not served.
SuiteTable pathStyleSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIPathStyleSuite>(
        suite, [](AIPathStyleSuite& table) { table.SetPathStyle = setPathStyle; });
}

SuiteTable shapeConstructionSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIShapeConstructionSuite>(suite, [](AIShapeConstructionSuite& table) {
        table.NewRect = newRect;
        table.NewEllipticalPie = newEllipticalPie;
        table.NewLinePoint = newLinePoint;
    });
}

}  // namespace hostsim
