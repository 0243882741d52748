#include "sheet_zone_check.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "design_forms.h"
#include "outline/sheet_zones.h"
#include "rendering.h"
#include "svg_number.h"
#include "text.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// The artwork is looked at as a picture this fine: a pixel is 0.35 mm, the zones are millimetres.
constexpr double kCoverageDpi = 72;
// A pixel at least half opaque is ink; fainter ones are the anti-aliased edge of a shape beside a
// zone, not in it.
constexpr unsigned char kInkAlpha = 128;
// Points on a tool path's curves, per cubic segment, when it is compared with the zones.
constexpr int kCurveSteps = 16;
// How far a line may touch a zone's edge without being in it (rounding of the file's numbers).
constexpr double kEdgeTolerance = 0.01;

using outline::box;
using outline::zone_kind;

struct Zone {
    box area;
    zone_kind kind;
};

box boxOf(const outline::Ring& ring) {
    return outline::boundsOf({ring});
}

box shrunk(const box& b, double by) {
    return {b.left + by, b.top + by, b.right - by, b.bottom - by};
}

bool inside(const box& b, const point& p) {
    return p.x > b.left && p.x < b.right && p.y > b.top && p.y < b.bottom;
}

std::string at(const point& p) {
    return "at " + mmText(p.x) + ", " + mmText(p.y) + " mm";
}

// "the top-left": which corner of the page a zone lies in.
std::string cornerOf(const box& zone, const page_size& page) {
    const double x = (zone.left + zone.right) / 2, y = (zone.top + zone.bottom) / 2;
    return std::string(y < page.height / 2 ? "top" : "bottom") + "-" +
           (x < page.width / 2 ? "left" : "right");
}

std::string zoneName(const Zone& zone, const page_size& page) {
    switch (zone.kind) {
        case zone_kind::mark:
            return "the zone the plotter's sensor reads around the " + cornerOf(zone.area, page) +
                   " registration mark";
        case zone_kind::orientationTick:
            return "the orientation ticks beside the top-left mark";
        case zone_kind::guideFrame:
            return "the guide frame";
        case zone_kind::qrLabel:
            return "the QR label";
        case zone_kind::jobNumber:
            return "the job number under the QR label";
    }
    return "a zone the marks keep clear";
}

const char* const kBeyondReach =
    "beyond the area the plotter reaches (the rectangle between the registration marks' centres)";

std::vector<Zone> zonesOf(const outline::usable_area& usable) {
    std::vector<Zone> zones;
    for (std::size_t i = 0; i < usable.keepOut.size(); ++i)
        zones.push_back({boxOf(usable.keepOut[i]), usable.keepOutKinds[i]});
    return zones;
}

// Whether the segment from a to b passes through the inside of `b` (Liang-Barsky clipping).
bool crosses(const point& a, const point& b, const box& area) {
    double enter = 0, leave = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - area.left, area.right - a.x, a.y - area.top, area.bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] <= 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter >= leave) return false;
    }
    return true;
}

point onCurve(const bezier& b, double t) {
    const double s = 1 - t;
    const double k0 = s * s * s, k1 = 3 * s * s * t, k2 = 3 * s * t * t, k3 = t * t * t;
    return {k0 * b.p0.x + k1 * b.p1.x + k2 * b.p2.x + k3 * b.p3.x,
            k0 * b.p0.y + k1 * b.p1.y + k2 * b.p2.y + k3 * b.p3.y};
}

// A tool path's curves as points on the page (y down).
std::vector<point> pagePoints(const bezier_list& segments) {
    std::vector<point> points;
    for (const bezier& b : segments)
        for (int i = points.empty() ? 0 : 1; i <= kCurveSteps; ++i) {
            const point p = onCurve(b, static_cast<double>(i) / kCurveSteps);
            points.push_back({p.x, -p.y});
        }
    return points;
}

// The first place a tool path lies where it may not, as a sentence; nothing when it is clear.
std::optional<std::string> lineProblem(const ToolPath& path, const char* what,
                                       const std::vector<Zone>& zones, const box& reach,
                                       const page_size& page) {
    const std::vector<point> points = pagePoints(path.segments.unpacked());
    const box within{reach.left - kEdgeTolerance, reach.top - kEdgeTolerance,
                     reach.right + kEdgeTolerance, reach.bottom + kEdgeTolerance};
    for (const point& p : points)
        if (!(p.x >= within.left && p.x <= within.right && p.y >= within.top &&
              p.y <= within.bottom))
            return path.where + ", " + what + ", reaches " + kBeyondReach + " (" + at(p) + ")";
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        for (const Zone& zone : zones)
            if (crosses(points[i], points[i + 1], shrunk(zone.area, kEdgeTolerance)))
                return path.where + ", " + what + ", lies in " + zoneName(zone, page) + " (" +
                       at(points[i]) + ")";
    return std::nullopt;
}

bool isArtworkLayer(const std::string& title, const ToolLayers& tools) {
    return title != layer_title::cut && title != layer_title::crease &&
           title != layer_title::assist && title != layer_title::marks &&
           title != layer_title::extra && title != tools.cut && title != tools.crease &&
           !isQrLayerTitle(title);
}

// The topmost shape of the artwork whose bounds reach into `area`, to name it; nothing when the ink
// there is no shape the sheet's walk reads (text, an image) or a shape cannot be read.
std::optional<std::string> artworkShapeIn(const SvgSheet& sheet, const ToolLayers& tools,
                                          const box& area) {
    std::optional<std::string> found;
    try {
        for (const SheetLayer& layer : sheet.layers()) {
            if (!isArtworkLayer(layer.title, tools)) continue;
            for (const PlacedShape& shape : sheet.shapesOn(layer)) {
                const Geom::OptRect bounds = shape.outline.boundsFast();
                if (bounds && bounds->left() < area.right && bounds->right() > area.left &&
                    -bounds->bottom() < area.bottom && -bounds->top() > area.top)
                    found = shape.where;
            }
        }
    } catch (const UserError&) {
    }
    return found;
}

// Where the drawn artwork first has ink in each zone, and beyond the plotter's reach.
struct InkFound {
    std::vector<std::optional<point>> inZone;
    std::optional<point> beyondReach;
};

bool within(const box& inner, const box& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

bool overlaps(const box& a, const box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

InkFound inkOfArtwork(const SvgSheet& sheet, const ToolLayers& tools,
                      const std::vector<Zone>& zones, const box& reach) {
    const page_size page = sheet.page();
    const double dpi = std::min(kCoverageDpi, 32767 / (page.width / 72) * 0.999);
    const PictureSize size = pictureSize(page, dpi);
    const double pixel = 72 / dpi;
    const int width = static_cast<int>(size.width);
    InkFound found{std::vector<std::optional<point>>(zones.size()), std::nullopt};
    int row = 0;
    // Copies whose rectangles keep a pixel clear of the zones, inside the reach, cannot ink
    // where it is looked for: they are left out, so that a roll of thousands is not drawn band
    // after band.
    const std::string artwork =
        withoutCopies(sheet.artworkText(tools), page, [&](const box& drawn) {
            const box copy{drawn.left - pixel, drawn.top - pixel, drawn.right + pixel,
                           drawn.bottom + pixel};
            return within(copy, reach) &&
                   std::none_of(zones.begin(), zones.end(),
                                [&](const Zone& zone) { return overlaps(copy, zone.area); });
        });
    renderCoverage(artwork, sheet.name(), page, dpi, size, [&](const unsigned char* alpha) {
        const double y = (row++ + 0.5) * pixel;
        for (int column = 0; column < width; ++column) {
            if (alpha[column] < kInkAlpha) continue;
            const point p{(column + 0.5) * pixel, y};
            if (!found.beyondReach && !inside(reach, p)) found.beyondReach = p;
            for (std::size_t i = 0; i < zones.size(); ++i)
                if (!found.inZone[i] && inside(zones[i].area, p)) found.inZone[i] = p;
        }
    });
    return found;
}

std::string artworkNamed(const SvgSheet& sheet, const ToolLayers& tools, const box& area) {
    const std::optional<std::string> shape = artworkShapeIn(sheet, tools, area);
    return shape ? *shape + ", artwork," : sheet.name() + ": the artwork (text or an image)";
}

}  // namespace

std::vector<std::string> coveredZones(const SvgSheet& sheet, const SheetJob& job,
                                      const SheetSettings& settings, const ToolLayers& tools) {
    const page_size page = sheet.page();
    const outline::usable_area usable = outline::usableArea(settings, page, 0);
    const std::vector<Zone> zones = zonesOf(usable);
    std::vector<std::string> sentences;

    const InkFound ink = inkOfArtwork(sheet, tools, zones, usable.bounds);
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (ink.inZone[i])
            sentences.push_back(artworkNamed(sheet, tools, zones[i].area) + " lies in " +
                                zoneName(zones[i], page) + " (" + at(*ink.inZone[i]) + ")");
    if (ink.beyondReach) {
        const box outside{ink.beyondReach->x - 1, ink.beyondReach->y - 1, ink.beyondReach->x + 1,
                          ink.beyondReach->y + 1};
        sentences.push_back(artworkNamed(sheet, tools, outside) + " reaches " + kBeyondReach +
                            " (" + at(*ink.beyondReach) + ")");
    }
    for (const auto& [paths, what] :
         {std::pair{&job.cut, "a cut line"}, std::pair{&job.crease, "a crease line"}})
        for (const ToolPath& path : *paths)
            if (std::optional<std::string> problem =
                    lineProblem(path, what, zones, usable.bounds, page))
                sentences.push_back(std::move(*problem));
    return sentences;
}

void refuseCoveredZones(const SvgSheet& sheet, const SheetJob& job, const SheetSettings& settings,
                        const ToolLayers& tools, const std::string& advice) {
    const std::vector<std::string> sentences = coveredZones(sheet, job, settings, tools);
    if (sentences.empty()) return;
    std::string message = sentences.front();
    if (sentences.size() > 1)
        message += " (and " + std::to_string(sentences.size() - 1) + " more in the marks' zones)";
    throw UserError(message + ": " + advice);
}

}  // namespace tarnis::cli
