// The imposition between placing the copies and writing the files: the designs as placed, and
// each sheet's copies; what the sheets' SVG, the summary and the report are made from.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "design_forms.h"
#include "design_loading.h"
#include "impose.h"
#include "outline/placement.h"

namespace tarnis::cli {

struct ImposedDesign {
    LoadedDesign loaded;
    outline::Rings cutLines;
    // What the placement keeps apart: the cut lines, and with a customer's own cut line also the
    // printed artwork around it (a bleed), so that no copy prints inside another's line.
    outline::Rings keptApart;
    int copies = 0;
    double area = 0;                 // what its cut lines enclose
    std::vector<std::string> notes;  // what the user is told about it
    // A PDF design: its file's copy beside the sheets, which the print PDF places.
    std::optional<PdfDesignCopy> pdfCopy;
};

struct ImposedSheet {
    std::string name;  // "sheet-1.svg"
    page_size page;    // a roll's last length cut to what it uses
    std::vector<outline::placed_copy> copies;
    double copiesArea = 0;  // what the copies' cut lines enclose

    // How much of the page the copies use, in percent to a tenth.
    double usedPercent() const;
};

// The whole material used, in percent to a tenth.
double usedPercent(const std::vector<ImposedSheet>& sheets);

// The sheet's SVG document: one definition per design, one use of it per copy on the artwork
// layer, one cut line per copy on the cut layer, and the marks, ticks and guide frame.
std::string imposedSheetText(const std::vector<ImposedDesign>& designs, const ImposedSheet& sheet,
                             const SheetSettings& settings);

// The summary (STEM.json): the request, the designs and every copy's place, in millimetres.
std::string imposeSummary(const ImposeRequest& request, const std::vector<ImposedDesign>& designs,
                          const std::vector<ImposedSheet>& sheets);

// What the user is told: the sheets, what each holds and the material used.
void reportImposition(const ImposeRequest& request, const std::vector<ImposedDesign>& designs,
                      const std::vector<ImposedSheet>& sheets, bool grid, std::ostream& out);

}  // namespace tarnis::cli
