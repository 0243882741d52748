#include "sheet_job.h"

#include <2geom/bezier-curve.h>

#include <optional>

#include "cubic_segments.h"
#include "job_text.h"
#include "sheet_drawing.h"
#include "svg_number.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

Geom::Point toGeom(const point& p) {
    return {p.x, p.y};
}

// The exact extent of the curves (not of their control points), as the host's bounds are.
std::optional<Geom::Rect> curveBounds(const bezier_list_list& paths) {
    Geom::OptRect box;
    for (const bezier_list& path : paths) {
        for (const bezier& b : path) {
            box.unionWith(Geom::CubicBezier(toGeom(b.p0), toGeom(b.p1), toGeom(b.p2), toGeom(b.p3))
                              .boundsExact());
        }
    }
    if (!box) return std::nullopt;
    return *box;
}

line_list_list flattened(const std::vector<ToolPath>& paths, const SheetSettings& settings) {
    bezier_list_list curves;
    curves.reserve(paths.size());
    for (const ToolPath& path : paths) curves.push_back(path.segments);
    return flipLineLists(flattenBezierLists(curves, settings.curveStep, settings.curveTolerance));
}

bool reachable(const point& p, const point& origin) {
    return plotterCoordinate(p.y - origin.y) && plotterCoordinate(p.x - origin.x);
}

std::string millimetres(double points) {
    return formatNumber(std::round(points / 72 * 25.4 * 1000) / 1000);
}

// What is wrong with the marks, for the sentence that refuses them.
std::string markFaultDetail(const MarkFault& fault) {
    static const char* const kCorners[] = {"top-left", "top-right", "bottom-left", "bottom-right"};
    const auto oneDecimal = [](double mm) { return formatNumber(std::round(mm * 10) / 10); };
    switch (fault.kind) {
        case MarkFault::Kind::Count:
            return fault.count == 1 ? "there is only one"
                                    : "there are " + std::to_string(fault.count) + ", not four";
        case MarkFault::Kind::NotANumber:
            return "a mark's position is not a number";
        case MarkFault::Kind::CornerMissing:
            return std::string("none lies near the ") + kCorners[fault.corner] + " corner";
        case MarkFault::Kind::OffCorner:
            return "one lies " + oneDecimal(fault.millimetres) + " mm from where the others put it";
        case MarkFault::Kind::TooClose:
            return "two stand only " + oneDecimal(fault.millimetres) + " mm apart";
    }
    return "";
}

// The first tool path with a point the plotter cannot reach, named for the user.
void refuseUnreachable(const std::vector<ToolPath>& paths, const line_list_list& lines,
                       const point& origin, std::string_view layerTitle) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (const line& l : lines[i]) {
            for (const point& p : {l.start, l.end}) {
                if (reachable(p, origin)) continue;
                throw UserError(paths[i].where + " on layer " + std::string(layerTitle) +
                                " has a point the plotter cannot reach: " +
                                millimetres(p.x - origin.x) + " mm right and " +
                                millimetres(p.y - origin.y) + " mm down from the top-left mark");
            }
        }
    }
}

}  // namespace

point_list markPoints(const SvgSheet& sheet) {
    point_list centres;
    const std::optional<SheetLayer> layer = sheet.layer(layer_title::marks);
    if (!layer) return centres;
    for (const PlacedShape& shape : sheet.shapesOn(*layer)) {
        const std::optional<Geom::Rect> bounds =
            curveBounds(cubicSegments(shape.outline, arcTolerance()));
        if (!bounds) continue;
        const double left = bounds->left(), right = bounds->right();
        const double top = bounds->bottom(), bottom = bounds->top();  // host y grows upward
        centres.push_back({(left + right) / 2, -((top + bottom) / 2)});
    }
    return sortMarkPoints(centres);
}

std::vector<ToolPath> toolPaths(const SvgSheet& sheet, std::string_view title) {
    std::vector<ToolPath> paths;
    const std::optional<SheetLayer> layer = sheet.layer(title);
    if (!layer) return paths;
    for (const PlacedShape& shape : sheet.shapesOn(*layer)) {
        for (const Geom::Path& subpath : shape.outline) {
            paths.push_back({shape.where, cubicSegments(subpath, arcTolerance())});
            // Kept for the whole job: without the room the vector grew into (up to a third of
            // a long path's segments).
            paths.back().segments.shrink_to_fit();
        }
    }
    return paths;
}

SheetJob readJob(const SvgSheet& sheet) {
    SheetJob job;
    if (const std::optional<SheetLayer> qr = sheet.qrLayer())
        job.jobName = jobNameFromTitle(qr->title);
    job.marks = markPoints(sheet);
    job.crease = toolPaths(sheet, layer_title::crease);
    job.cut = toolPaths(sheet, layer_title::cut);
    return job;
}

std::string jobText(const SheetJob& job, const SheetSettings& settings,
                    const std::string& sheetName) {
    if (job.marks.empty())
        throw UserError(sheetName + " has no registration marks (no shapes on a layer titled " +
                        std::string(layer_title::marks) + "): run `tarnis marks` first");
    if (const std::optional<MarkFault> fault = markRectangleFault(job.marks))
        throw UserError(sheetName + ": the registration marks on layer " +
                        std::string(layer_title::marks) + " do not form a rectangle (" +
                        markFaultDetail(*fault) +
                        "), so the plotter would align to the wrong "
                        "mark: run `tarnis marks` again");
    JobTextWriter writer(job.jobName, job.marks, settings.curveStep, settings.curveTolerance);
    for (const ToolPath& path : job.crease) writer.addCreasePath(path.segments);
    for (const ToolPath& path : job.cut) writer.addCutPath(path.segments);
    if (const std::optional<JobText> text = writer.finish()) return text->str();

    // Refused: flatten again, only now, to name what the plotter cannot reach.
    const point& first = job.marks.front();
    for (const point& mark : job.marks) {
        if (!reachable(mark, first))
            throw UserError(
                sheetName + ": the marks on layer " + std::string(layer_title::marks) +
                " are too far apart, or not at numbers, for the plotter: run `tarnis marks` again");
    }
    refuseUnreachable(job.crease, flattened(job.crease, settings), first, layer_title::crease);
    refuseUnreachable(job.cut, flattened(job.cut, settings), first, layer_title::cut);
    throw UserError(sheetName + ": the plotter cannot take this job");
}

void requireOneJobNumber(const SvgSheet& sheet) {
    const std::vector<SheetLayer> qr = qrLayers(sheet);
    if (qr.size() > 1)
        throw UserError(sheet.name() + " has " + std::to_string(qr.size()) + " QR layers (titled " +
                        qr[0].title + " and " + qr[1].title +
                        "): one job number per sheet; run `tarnis qr` to give it a new one");
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name)
        if (c == '/' || c == '\0' || c == '\\') return false;
    return true;
}

}  // namespace tarnis::cli
