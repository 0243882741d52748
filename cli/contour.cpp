#include "contour.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "outline/coverage_tracing.h"
#include "outline/joined_lines.h"
#include "outline/polygon.h"
#include "rendering.h"
#include "sheet_images.h"
#include "svg_number.h"
#include "svg_path_data.h"
#include "svg_shapes.h"
#include "text.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// The traced outline keeps only the points it needs to stay within 5 µm of the crossings found.
constexpr double kTraceTolerance = 0.005 * 72 / 25.4;

// How much an outline traced from pixels wavers, and so how shallow a dent must be to be filled
// before it grows into the cut line: an anti-aliased vector edge wavers by about a hundredth of a
// millimetre; a raster image drawn larger than its own pixels has a fine staircase for an edge.
// The cut line keeps within 0.05 mm of its offset for vector shapes, 0.1 mm with images.
constexpr double kVectorDentDepth = 0.015 * 72 / 25.4;
constexpr double kImageDentDepth = 0.04 * 72 / 25.4;

// The most outline points the trace may hold: far beyond any sheet of stickers (an A3 sheet of
// 2,000 designs has about a million), before memory would become the limit.
constexpr std::size_t kMaxTracedPoints = 20'000'000;

// The artwork's resolution for this page: kContourDpi unless a row would be too wide.
double coverageDpi(const page_size& page) {
    constexpr double kMaxSide = 32767;
    return std::min(kContourDpi, kMaxSide / (page.width / 72) * 0.999);
}

// Ink from this alpha on (of 255) is told when it reaches beyond the cut line: below it, the
// faint end of a soft shadow that nobody sees on print.
constexpr unsigned char kVisibleInkAlpha = 13;  // 5 %

// What the artwork covers from the minimum opacity on, and what it covers with any visible ink
// (nothing when the two are the same).
struct TracedArtwork {
    outline::Rings covered;
    outline::Rings inked;
};

unsigned char alphaOf(double opacity) {
    return static_cast<unsigned char>(std::clamp(std::lround(opacity * 255), 1L, 255L));
}

TracedArtwork traceArtwork(const SvgSheet& sheet, const std::string& artworkText,
                           double minOpacity) {
    const double dpi = coverageDpi(sheet.page());
    const PictureSize size = pictureSize(sheet.page(), dpi);
    const outline::PictureGrid grid{static_cast<int>(size.width), 72 / dpi, {0, 0}};
    const unsigned char coveredAlpha = alphaOf(minOpacity);
    outline::CoverageTracer tracer(grid, kTraceTolerance, coveredAlpha);
    std::optional<outline::CoverageTracer> inkTracer;
    if (coveredAlpha > kVisibleInkAlpha) inkTracer.emplace(grid, kTraceTolerance, kVisibleInkAlpha);
    renderCoverage(
        artworkText, sheet.name(), sheet.page(), dpi, size, [&](const unsigned char* alpha) {
            tracer.addRow(alpha);
            if (inkTracer) inkTracer->addRow(alpha);
            if (tracer.finishedPoints() > kMaxTracedPoints ||
                (inkTracer && inkTracer->finishedPoints() > kMaxTracedPoints))
                throw UserError(sheet.name() +
                                ": the artwork's outline is too fine to cut (more than " +
                                std::to_string(kMaxTracedPoints) + " points)");
        });
    return {tracer.finish(), inkTracer ? inkTracer->finish() : outline::Rings{}};
}

// Whether ink fainter than the minimum opacity reaches beyond the cut line by more than
// kFaintInkReach (a sliver of less than 0.1 mm2 is an edge's anti-aliasing, not ink).
bool faintInkOutside(const outline::Rings& inked, const outline::Rings& lines) {
    if (inked.empty()) return false;
    constexpr double kArcTolerance = 0.01;
    const outline::Rings allowed =
        outline::grow(outline::unite(lines), kFaintInkReach, kArcTolerance);
    constexpr double kSliver = 0.1 * (72 / 25.4) * (72 / 25.4);
    return outline::coveredArea(outline::difference(inked, allowed)) > kSliver;
}

std::string percentText(double fraction) {
    return formatNumber(std::round(fraction * 1000) / 10) + " %";
}

std::string upToTenth(double points) {
    return formatNumber(std::ceil(pointsToMm(points) * 10) / 10) + " mm";
}

std::string mm2Text(double squarePoints) {
    return formatNumber(std::round(pointsToMm(pointsToMm(squarePoints)) * 1000) / 1000) + " mm2";
}

// Refuses the first printed part that is smaller than the least area and lies inside no line:
// it would stay on the backing sheet.
void refuseUncutParts(const SvgSheet& sheet, const outline::Rings& coverage,
                      const outline::Rings& lines, double minArea) {
    const outline::Rings uncut = outline::partsOutsideLines(coverage, lines, minArea);
    if (uncut.empty()) return;
    const outline::box b = outline::boundsOf({uncut.front()});
    throw UserError(
        sheet.name() + ": a printed part of " + mm2Text(outline::coveredArea({uncut.front()})) +
        " at " + mmText((b.left + b.right) / 2) + ", " + mmText((b.top + b.bottom) / 2) +
        " mm (from the top left corner) is smaller than --min-area " + mm2Text(minArea) +
        " and lies inside no cut line: give --parts joined, or a smaller --min-area");
}

// One line for each top-level object of the artwork, joining its parts; objects whose lines
// overlap share one. Each object is drawn alone, the others hidden.
outline::Rings linesPerObject(const SvgSheet& sheet, const ToolLayers& tools,
                              const ContourSettings& settings, bool images,
                              const outline::CutLineSettings& cut) {
    outline::Rings lines;
    for (const std::string& object : sheet.artworkObjectTexts(tools)) {
        std::vector<std::string> toldOfWhole;  // the notes come from the whole artwork's tracing
        const std::string traced =
            images ? artworkForTracing(object, sheet.name(), settings.raster, toldOfWhole) : object;
        const outline::Rings coverage = traceArtwork(sheet, traced, settings.minOpacity).covered;
        for (outline::Ring& line : outline::joinedCutLine(coverage, cut))
            lines.push_back(std::move(line));
    }
    if (lines.size() <= 1) return lines;
    outline::Rings united = outline::outerBoundaries(lines);
    for (outline::Ring& line : united)
        if (outline::signedArea(line) < 0) std::reverse(line.begin(), line.end());
    std::sort(united.begin(), united.end(), [](const outline::Ring& a, const outline::Ring& b) {
        const outline::box ba = outline::boundsOf({a}), bb = outline::boundsOf({b});
        return std::tie(ba.top, ba.left) < std::tie(bb.top, bb.left);
    });
    return united;
}

}  // namespace

outline::Rings cutLinesAroundArtwork(const SvgSheet& sheet, const ContourSettings& settings,
                                     const ToolLayers& tools, std::vector<std::string>* notes) {
    const bool images = checkImages(sheet);
    std::vector<std::string> told;
    const std::string artwork =
        images ? artworkForTracing(sheet.artworkText(tools), sheet.name(), settings.raster, told)
               : sheet.artworkText(tools);
    const TracedArtwork traced = traceArtwork(sheet, artwork, settings.minOpacity);
    const outline::Rings& coverage = traced.covered;
    if (coverage.empty())
        throw UserError(sheet.name() +
                        ": nothing is drawn outside the tool layers: no cut line made");
    outline::CutLineSettings cut;
    cut.offset = settings.offset;
    cut.minArea = settings.minArea;
    cut.dentDepth = images ? kImageDentDepth : kVectorDentDepth;
    cut.tracedPixel = 72 / coverageDpi(sheet.page());
    const outline::Rings lines = settings.parts == CutParts::joined
                                     ? outline::joinedCutLine(coverage, cut)
                                 : settings.parts == CutParts::joinedPerObject
                                     ? linesPerObject(sheet, tools, settings, images, cut)
                                     : outline::cutLinesFromCoverage(coverage, cut);
    if (settings.refuseUncutParts) refuseUncutParts(sheet, coverage, lines, settings.minArea);
    if (lines.empty())
        throw UserError(sheet.name() + ": the artwork covers only specks smaller than " +
                        mm2Text(settings.minArea) + ": no cut line made");
    std::size_t segments = 0;
    for (const outline::Ring& line : lines) {
        segments += line.size();
        if (line.size() > kMaxPathSegments || segments > kMaxLayerSegments)
            throw UserError(sheet.name() + ": the cut line would pass the limits of a path (" +
                            std::to_string(kMaxPathSegments) + " segments, " +
                            std::to_string(kMaxLayerSegments) +
                            " on a layer): the artwork's outline is too fine");
    }
    if (faintInkOutside(traced.inked, lines))
        told.push_back(sheet.name() + ": ink fainter than " + percentText(settings.minOpacity) +
                       " opacity (a shadow, a glow) reaches more than 0.5 mm outside the cut line "
                       "and is cut through; --min-opacity with a lower percentage cuts around it");
    if (notes) notes->insert(notes->end(), told.begin(), told.end());
    return lines;
}

void requireLinesOnPage(const outline::Rings& lines, const SvgSheet& sheet, double offset) {
    const outline::box bounds = outline::boundsOf(lines);
    const page_size page = sheet.page();
    const std::pair<double, const char*> beyond[] = {{-bounds.left, "left"},
                                                     {-bounds.top, "top"},
                                                     {bounds.right - page.width, "right"},
                                                     {bounds.bottom - page.height, "bottom"}};
    for (const auto& [by, edge] : beyond)
        if (by > 0)
            throw UserError(sheet.name() + ": the cut line " + upToTenth(offset) +
                            " around the artwork would leave the page by " + upToTenth(by) +
                            " at its " + edge +
                            " edge: give a smaller offset, or a page with room around the "
                            "artwork");
}

void requireCutLayerFree(const SvgSheet& sheet, bool replace, std::string_view cutTitle) {
    if (replace) return;
    if (const std::optional<SheetLayer> cut = sheet.layer(cutTitle)) {
        const std::size_t paths = sheet.shapesOn(*cut).size();
        if (paths > 0)
            throw UserError(sheet.name() + ": the cut layer already holds " +
                            std::to_string(paths) + (paths == 1 ? " path" : " paths") +
                            ": give --replace to replace them");
    }
}

void writeCutLines(SvgSheet& sheet, const outline::Rings& lines, bool replace,
                   std::string_view cutTitle) {
    requireCutLayerFree(sheet, replace, cutTitle);
    const pugi::xml_node layer = sheet.emptyDrawingLayer(cutTitle);
    for (const outline::Ring& line : lines) {
        const std::string data = closedPathData({line}, {/*thousandths=*/true,
                                                         /*lineCommands=*/false});
        pugi::xml_node path = sheet.appendToLayer(layer, "path");
        path.append_attribute("d").set_value(data.c_str());
        path.append_attribute("style").set_value("fill:none;stroke:#ff0000;stroke-width:0.5");
    }
}

}  // namespace tarnis::cli
