// The copies of an imposed sheet's designs placed in the print PDF as forms: each design drawn
// once and every copy a reference to it, so that an image is embedded once however often it is
// placed, and a customer's PDF page reaches the print as it is (its colours, spot colours, fonts
// and overprint untouched) rather than as its conversion to SVG.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "outline/polygon.h"
#include "sheet_layout.h"

namespace tarnis::cli {

class SvgSheet;

// A PDF design as `impose` keeps it beside the sheets: the copy's file name (in the sheet's
// folder), the page placed (from 1), the copy's SHA-256, and the spot colours whose strokes are
// its cut lines (taken out of the page before it prints).
struct PdfDesignCopy {
    std::string file;
    int page = 1;
    std::string sha256;
    std::vector<std::string> cutSpots;
};

// The attributes that record the copy on the design's definition in the sheet
// (` data-tarnis-pdf="..." ...`, with a leading blank).
std::string pdfDesignAttributes(const PdfDesignCopy& copy);

// The PDF designs' copies the sheet records, each once: their file names (in the sheet's folder)
// and bytes. Refuses, naming the file and what to do, a copy that is gone from the sheet's
// folder or no longer the bytes that were imposed; `sheetPath` is the sheet's file. Throws
// UserError.
struct DesignCopyFile {
    std::string file;
    std::string bytes;
};
std::vector<DesignCopyFile> pdfDesignCopies(const SvgSheet& sheet, const std::string& sheetPath);

// The PDF of an SVG document alone, one page of the given size.
using SvgToPdf = std::function<std::string(const std::string& svgText, const page_size& page)>;

// The sheet's PDF: the copies of its designs that it draws first (the `<use>`s of `<defs>`'s
// `<g id="design-N">`, translated and turned, in plain layers) placed as forms, each design's
// form made once, under the rest of the sheet as `toPdf` draws it. A PDF design is its page in
// the copy beside the sheet (`sheetFile`'s folder), clipped to that page, without its cut
// lines; any other design is `toPdf`'s drawing of it alone. A sheet whose copies do not have
// that shape (a sheet edited by hand) is drawn by `toPdf` as it is. Throws UserError.
std::string sheetPdfWithForms(const std::string& svgText, const page_size& page,
                              const std::string& sheetFile, const SvgToPdf& toPdf);

// The document without the copies of its designs (found as sheetPdfWithForms finds them, wherever
// they stand) whose rectangle on the page, in points (y down), `leaveOut` accepts: a copy's
// drawing is clipped to its design's rectangle, so that what needs only the ink in some places
// (the marks' zones) need not draw copies far from them. The document as it is when it cannot
// tell its copies.
std::string withoutCopies(const std::string& svgText, const page_size& page,
                          const std::function<bool(const outline::box&)>& leaveOut);

}  // namespace tarnis::cli
