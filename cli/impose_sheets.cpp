// The imposed sheets as SVG: the designs defined once, used once per copy, the cut lines drawn
// per copy, and the sheet marked as `tarnis marks` marks it.
#include "impose_parts.h"
#include "sheet_drawing.h"
#include "svg_number.h"
#include "svg_path_data.h"
#include "svg_sheet.h"

namespace tarnis::cli {

namespace {

std::string designDefinitions(const std::vector<ImposedDesign>& designs) {
    std::string defs = "<defs>\n";
    for (std::size_t i = 0; i < designs.size(); ++i)
        defs += "<g id=\"design-" + std::to_string(i + 1) + "\"" +
                (designs[i].pdfCopy ? pdfDesignAttributes(*designs[i].pdfCopy) : "") + ">" +
                designs[i].loaded.element + "</g>\n";
    return defs + "</defs>\n";
}

std::string copyUse(const outline::placed_copy& copy) {
    return "<use xlink:href=\"#design-" + std::to_string(copy.design + 1) +
           "\" transform=\"translate(" + formatNumber(copy.offset.x) + "," +
           formatNumber(copy.offset.y) + ")" +
           (copy.degrees != 0 ? " rotate(" + formatNumber(copy.degrees) + ")" : "") + "\"/>\n";
}

std::string copyCutLine(const ImposedDesign& design, const outline::placed_copy& copy) {
    return "<path d=\"" + closedPathData(outline::placedOutline(design.cutLines, copy)) +
           "\" style=\"fill:none;stroke:#ff0000;stroke-width:0.5\"/>\n";
}

}  // namespace

std::string imposedSheetText(const std::vector<ImposedDesign>& designs, const ImposedSheet& sheet,
                             const SheetSettings& settings) {
    std::string artwork, cuts;
    for (const outline::placed_copy& copy : sheet.copies) {
        artwork += copyUse(copy);
        cuts += copyCutLine(designs[static_cast<std::size_t>(copy.design)], copy);
    }
    const std::string body =
        designDefinitions(designs) +
        "<g inkscape:groupmode=\"layer\" inkscape:label=\"artwork\" id=\"artwork\">\n" + artwork +
        "</g>\n<g inkscape:groupmode=\"layer\" inkscape:label=\"" + std::string(layer_title::cut) +
        "\" id=\"cut\">\n" + cuts + "</g>\n";
    SvgSheet svg = SvgSheet::fromText(sheetDocument(sheet.page, body), sheet.name);
    drawMarksAndGuides(svg, settings);
    return svg.text();
}

}  // namespace tarnis::cli
