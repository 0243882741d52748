#include "sheet_drawing.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/geometry.h"
#include "core/qr_symbol.h"
#include "svg_number.h"
#include "text.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// Children of a drawing layer are written in page points, y growing down the page: the host's
// document coordinates with y negated.
std::string x(double hostX) {
    return formatNumber(hostX);
}
std::string y(double hostY) {
    return formatNumber(-hostY);
}

std::string strokeStyle(const cmyk& colour, double width) {
    return "fill:none;stroke:" + rgbHex(colour) + ";stroke-width:" + formatNumber(width);
}

std::string fillStyle(const cmyk& colour) {
    return "fill:" + rgbHex(colour) + ";stroke:none";
}

void set(pugi::xml_node node, const char* name, const std::string& value) {
    node.append_attribute(name).set_value(value.c_str());
}

void drawOrientationTicks(SvgSheet& sheet, const SheetSettings& settings) {
    const pugi::xml_node layer = sheet.emptyDrawingLayer(layer_title::extra);
    const std::string style = strokeStyle(kMarkBlack, tickStrokeWidth());
    for (const line& tick : orientationTicks(settings)) {
        pugi::xml_node element = sheet.appendToLayer(layer, "line");
        set(element, "x1", x(tick.start.x));
        set(element, "y1", y(tick.start.y));
        set(element, "x2", x(tick.end.x));
        set(element, "y2", y(tick.end.y));
        set(element, "style", style);
    }
    sheet.lockLayer(layer);
}

// The twenty lines as one path of twenty two-point subpaths, as the host's compound path holds
// them.
void drawGuideFrame(SvgSheet& sheet, const SheetSettings& settings) {
    const pugi::xml_node layer = sheet.emptyDrawingLayer(layer_title::assist);
    std::string data;
    for (const line& l : guideFrameLines(settings, sheet.page())) {
        if (!data.empty()) data += ' ';
        data += "M " + x(l.start.x) + "," + y(l.start.y) + " L " + x(l.end.x) + "," + y(l.end.y);
    }
    pugi::xml_node element = sheet.appendToLayer(layer, "path");
    set(element, "d", data);
    set(element, "style", strokeStyle(kFrameMagenta, frameStrokeWidth()));
    sheet.lockLayer(layer);
}

void drawMarks(SvgSheet& sheet, const SheetSettings& settings) {
    const pugi::xml_node layer = sheet.emptyDrawingLayer(layer_title::marks);
    const std::string style = fillStyle(kMarkBlack);
    for (const point& centre : markCentres(settings, sheet.page())) {
        pugi::xml_node element = sheet.appendToLayer(layer, "circle");
        set(element, "cx", x(centre.x));
        set(element, "cy", y(centre.y));
        set(element, "r", formatNumber(settings.markDiameter / 2));
        set(element, "style", style);
    }
    sheet.lockLayer(layer);
}

}  // namespace

// The marks are drawn only where `cut`, and the plug-in's S, will take them: four corners of a
// rectangle no side of which is shorter than the plotter tells corners apart by.
void requirePageForMarks(const SvgSheet& sheet, const SheetSettings& settings) {
    const std::array<point, 4> centres = markCentres(settings, sheet.page());
    if (!markRectangleFault(point_list(centres.begin(), centres.end()))) return;
    const page_size smallest = smallestMarkedPage(settings);
    throw UserError(sheet.name() + ": the page, " + mmText(sheet.page().width) + " x " +
                    mmText(sheet.page().height) +
                    " mm, is too small for the registration marks: their centres stand " +
                    mmText(settings.markInsetLeft) + " mm in from the edges and at least " +
                    formatNumber(kShortestMarkSideMm) +
                    " mm apart, so the smallest page that can be marked is " +
                    mmText(smallest.width) + " x " + mmText(smallest.height) +
                    " mm: nothing written");
}

page_size smallestMarkedPage(const SheetSettings& settings) {
    const auto marksFit = [&settings](const page_size& page) {
        const std::array<point, 4> centres = markCentres(settings, page);
        return !markRectangleFault(point_list(centres.begin(), centres.end()));
    };
    // In whole tenths of a millimetre, from the sum of the insets and the shortest side.
    const auto tenths = [](double points) { return std::ceil(pointsToMm(points) * 10 - 1e-6); };
    const double side = mmToPoints(kShortestMarkSideMm);
    double width = tenths(settings.markInsetLeft + side + settings.markInsetRight);
    double height = tenths(settings.markInsetTop + side + settings.markInsetBottom);
    while (!marksFit({mmToPoints(width / 10), mmToPoints(height / 10)})) {
        ++width;
        ++height;
    }
    return {mmToPoints(width / 10), mmToPoints(height / 10)};
}

std::vector<SheetLayer> qrLayers(const SvgSheet& sheet) {
    std::vector<SheetLayer> found;
    for (const SheetLayer& layer : sheet.layers())
        if (isQrLayerTitle(layer.title)) found.push_back(layer);
    return found;
}

std::string rgbHex(const cmyk& colour) {
    auto channel = [&colour](double ink) {
        return static_cast<int>(std::lround(255 * (1 - ink / 100) * (1 - colour.black / 100)));
    };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(colour.cyan), channel(colour.magenta),
                  channel(colour.yellow));
    return text;
}

std::vector<std::string> drawMarksAndGuides(SvgSheet& sheet, const SheetSettings& settings,
                                            const ToolLayers& tools) {
    requirePageForMarks(sheet, settings);
    drawOrientationTicks(sheet, settings);
    drawGuideFrame(sheet, settings);
    drawMarks(sheet, settings);
    std::vector<std::string> made;
    for (const std::string& title : {tools.cut, tools.crease}) {
        if (!sheet.layer(title)) made.push_back(title);
        sheet.ensureToolLayer(title);
    }
    return made;
}

void drawQrLabel(SvgSheet& sheet, const SheetSettings& settings, const std::string& number) {
    const std::optional<QrSymbol> symbol = encodeJobNumber(number);
    if (!symbol) throw UserError("could not make a QR code of the job number " + number);

    // Every QR layer goes, not only the first: one left behind would name the job file after a
    // number that was never printed on this sheet.
    for (const SheetLayer& old : qrLayers(sheet)) sheet.removeLayer(old);
    const pugi::xml_node layer = sheet.newDrawingLayer(qrLayerTitle(number));

    // Abutting squares leave hairline seams when a renderer smooths their edges.
    set(layer, "style", "shape-rendering:crispEdges");
    const std::string style = fillStyle(kMarkBlack);
    for (const module_square& m :
         qrModuleSquares(settings, symbol->width, symbol->modules.data())) {
        pugi::xml_node element = sheet.appendToLayer(layer, "rect");
        set(element, "x", x(m.left));
        set(element, "y", y(m.top));
        set(element, "width", formatNumber(m.right - m.left));
        set(element, "height", formatNumber(m.top - m.bottom));
        set(element, "style", style);
    }
    // Point text anchored at its baseline's start, as the host places it. At 12 pt the digits of
    // the usual sans fonts (DejaVu Sans: 0.73 em) reach up to the symbol's bottom edge and a
    // reader at 300 dpi loses the symbol; at 10 pt they stay 0.4 mm clear of it.
    const point anchor = qrPlacement(settings, symbol->width).textAnchor;
    pugi::xml_node text = sheet.appendToLayer(layer, "text");
    set(text, "x", x(anchor.x));
    set(text, "y", y(anchor.y));
    set(text, "style",
        "font-family:sans-serif;font-size:" + formatNumber(kQrNumberFontSize) + "px;fill:#000000");
    text.append_child(pugi::node_pcdata).set_value(number.c_str());
    sheet.lockLayer(layer);
}

void refuseStyleRulesOverDrawnLayers(const SvgSheet& sheet, const SheetSettings& settings,
                                     const ToolLayers& tools) {
    if (!sheet.hasStyleRules()) return;
    SvgSheet probe = SvgSheet::fromText(sheet.text(), sheet.name());
    drawMarksAndGuides(probe, settings, tools);
    drawQrLabel(probe, settings, "50000000");
    const struct {
        std::optional<SheetLayer> layer;
        const char* what;
    } drawn[] = {{probe.layer(layer_title::marks), "the registration marks"},
                 {probe.qrLayer(), "the QR code and its number"},
                 {probe.layer(layer_title::extra), "the orientation ticks"},
                 {probe.layer(layer_title::assist), "the guide frame"}};
    for (const auto& [layer, what] : drawn) {
        const std::vector<std::string> rules = probe.styleRulesReaching(layer->node);
        if (rules.empty()) continue;
        const std::string title =
            isQrLayerTitle(layer->title) ? "the QR layer" : "layer " + layer->title;
        throw UserError(sheet.name() + ": its style sheet's rule \"" + rules.front() +
                        "\" would restyle " + what + " (" + title +
                        "), which print as tarnis draws them whatever the sheet's style sheets "
                        "say: nothing written, no job number issued (remove the rule, or narrow "
                        "it to the artwork, with a class for instance)");
    }
}

}  // namespace tarnis::cli
