// Paths: their segments, their paint, and the host's ready-made shapes.
#include <cmath>

#include "geometry.h"
#include "host_state.h"

namespace hostsim {
namespace {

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
    return serve(kAIPathSuite, "GetPathSegmentCount", [&](Host::State& host) -> AIErr {
        out(count) = static_cast<int16_t>(pathArt(host, path).anchors.size());
        return kAINoErr;
    });
}

AIErr getPathBezier(AIArtHandle path, int16_t segment, AIRealBezier* bezier) {
    return serve(kAIPathSuite, "GetPathBezier", [&](Host::State& host) -> AIErr {
        out(bezier);
        std::optional<Cubic> cubic = segmentOf(pathArt(host, path), segment);
        // The last index of an open path is asked for by design, so it is an answer, not a fault.
        if (!cubic) return kAIBadParameterErr;
        *bezier = {toAI(cubic->p0), toAI(cubic->p1), toAI(cubic->p2), toAI(cubic->p3)};
        return kAINoErr;
    });
}

AIErr setPathSegmentSelected(AIArtHandle path, int16_t segment, AIBool) {
    // Segment selection is not modelled; the call is checked and accepted.
    return serve(kAIPathSuite, "SetPathSegmentSelected", [&](Host::State& host) -> AIErr {
        const size_t count = pathArt(host, path).anchors.size();
        require(segment >= 0 && static_cast<size_t>(segment) < count, "segment out of range");
        return kAINoErr;
    });
}

AIErr getPathClosed(AIArtHandle path, AIBool* closed) {
    return serve(kAIPathSuite, "GetPathClosed", [&](Host::State& host) -> AIErr {
        out(closed) = pathArt(host, path).closed ? 1 : 0;
        return kAINoErr;
    });
}

// --- Path Style Suite ---------------------------------------------------------------------------

Cmyk fromAI(const AICMYKColor& c) {
    return {c.cyan, c.magenta, c.yellow, c.black};
}

AIErr setPathStyle(AIArtHandle path, const AIPathStyle* style) {
    return serve(kAIPathStyleSuite, "SetPathStyle", [&](Host::State& host) -> AIErr {
        require(style != nullptr, "null style");
        Art& art = host.art(path).art();
        require(art.kind == ArtKind::path || art.kind == ArtKind::compoundPath,
                "not path or compound path art");
        PaintStyle& paint = art.style;
        paint.fill = style->fillPaint != 0;
        paint.fillColor = fromAI(style->fillColor);
        paint.stroke = style->strokePaint != 0;
        paint.strokeColor = fromAI(style->strokeColor);
        paint.strokeWidth = style->strokeWidth;
        paint.miterLimit = style->miterLimit;
        paint.lineCap = style->lineCap;
        paint.lineJoin = style->lineJoin;
        for (Art& child : art.children) child.style = paint;
        return kAINoErr;
    });
}

// --- Shape Construction Suite -------------------------------------------------------------------

AIErr newPointPointLine(AIRealPoint from, AIRealPoint to, AIArtHandle* line) {
    return serve(kAIShapeConstructionSuite, "NewPointPointLine", [&](Host::State& host) -> AIErr {
        out(line);
        *line = host.handleOf(host.addArtOnTop(lineShape(fromAI(from), fromAI(to))));
        return kAINoErr;
    });
}

AIErr newRect(double top, double left, double bottom, double right, AIBool reversed,
              AIArtHandle* rect) {
    return serve(kAIShapeConstructionSuite, "NewRect", [&](Host::State& host) -> AIErr {
        out(rect);
        *rect = host.handleOf(host.addArtOnTop(rectangleShape(top, left, bottom, right, reversed)));
        return kAINoErr;
    });
}

AIErr newEllipticalPie(AIRealPoint centre, double width, double height, double rotation,
                       double startAngle, double endAngle, AIBool reversed, AIArtHandle* pie) {
    return serve(kAIShapeConstructionSuite, "NewEllipticalPie", [&](Host::State& host) -> AIErr {
        out(pie);
        // Only the full turn is modelled: the closed ellipse.
        require(std::abs(std::abs(endAngle - startAngle) - kTwoPi) < 1e-9,
                "only a full turn (0 to 2 pi) is served");
        Art ellipse = ellipseShape(fromAI(centre), width, height, rotation + startAngle, reversed);
        *pie = host.handleOf(host.addArtOnTop(std::move(ellipse)));
        return kAINoErr;
    });
}

}  // namespace

SuiteTable pathSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIPathSuite>(suite, [](AIPathSuite& table) {
        table.GetPathSegmentCount = getPathSegmentCount;
        table.GetPathBezier = getPathBezier;
        table.SetPathSegmentSelected = setPathSegmentSelected;
        table.GetPathClosed = getPathClosed;
    });
}

SuiteTable pathStyleSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIPathStyleSuite>(
        suite, [](AIPathStyleSuite& table) { table.SetPathStyle = setPathStyle; });
}

SuiteTable shapeConstructionSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIShapeConstructionSuite>(suite, [](AIShapeConstructionSuite& table) {
        table.NewPointPointLine = newPointPointLine;
        table.NewRect = newRect;
        table.NewEllipticalPie = newEllipticalPie;
    });
}

}  // namespace hostsim
