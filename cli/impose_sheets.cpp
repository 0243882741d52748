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

// The sheet before its marks, written into one string: a long roll's cut lines run to tens of
// megabytes, and are never held twice.
std::string unmarkedSheetText(const std::vector<ImposedDesign>& designs,
                              const ImposedSheet& sheet) {
    std::string text = sheetDocumentStart(sheet.page);
    text += designDefinitions(designs);
    text += "<g inkscape:groupmode=\"layer\" inkscape:label=\"artwork\" id=\"artwork\">\n";
    for (const outline::placed_copy& copy : sheet.copies) text += copyUse(copy);
    text += "</g>\n<g inkscape:groupmode=\"layer\" inkscape:label=\"" +
            std::string(layer_title::cut) + "\" id=\"cut\">\n";
    for (const outline::placed_copy& copy : sheet.copies)
        text += copyCutLine(designs[static_cast<std::size_t>(copy.design)], copy);
    text += "</g>\n";
    text += sheetDocumentEnd();
    return text;
}

}  // namespace

std::string imposedSheetText(const std::vector<ImposedDesign>& designs, const ImposedSheet& sheet,
                             const SheetSettings& settings) {
    SvgSheet svg = SvgSheet::fromText(unmarkedSheetText(designs, sheet), sheet.name);
    drawMarksAndGuides(svg, settings);
    return svg.text();
}

}  // namespace tarnis::cli
