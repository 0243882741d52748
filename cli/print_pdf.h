// The print PDF as a press takes it: the sheet's artwork as the renderer draws it; over it the
// marks, ticks, QR symbol and job number in black ink alone (DeviceCMYK 0 0 0 1), so that they
// print on one plate and in register; and, when asked, the cut and crease lines stroked in the
// spot colours that a RIP lifts off the print and sends to its cutter.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "rendering.h"
#include "sheet_job.h"
#include "sheet_layout.h"
#include "spot_colours.h"
#include "svg_sheet.h"

namespace tarnis::cli {

struct PrintRequest {
    ToolLayers layers;      // the tool layers, which never print
    std::string sheetPath;  // the sheet's own file: linked images are read from its folder
    // The cut and crease lines stroked in these spot colours; none written without.
    std::optional<CutSpotColours> cutSpots;
    // The sheet's job when the caller has read it already (the lines are read from the sheet
    // otherwise).
    const SheetJob* job = nullptr;
};

// Everything the print PDF is made from, read from the sheet: made on the caller's thread (a
// sheet is not read from two threads at once), then drawn on any.
struct PrintSources {
    page_size page;
    std::string sheetPath;
    std::string artwork;   // the printed text without the markings
    std::string markings;  // the markings alone; empty when the sheet has none
    std::optional<CutSpotColours> cutSpots;
    // The tool layers' subpaths, as the job file cuts them (points, y up from the page's top).
    std::vector<bezier_list> cut, crease;
};
PrintSources printSources(const SvgSheet& sheet, const PrintRequest& request);

// The one-page print PDF, its page blended in the press's inks (no RGB transparency group).
// Throws UserError when the renderer refuses the sheet.
std::string printPdf(const PrintSources& sources);
std::string printPdf(const SvgSheet& sheet, const PrintRequest& request);

// The print PDF and the preview (renderPng of the sheet's printed text, `strokes` drawn over it
// at `dpi`), each made on its own thread: together they take the time of the slower. The sheet is
// taken, and let go once its texts are made: a long roll's document is gone before the preview's
// picture is drawn.
RenderedSheet printPdfAndPreview(SvgSheet&& sheet, const PrintRequest& request, double dpi,
                                 const std::vector<JobStroke>& strokes);

}  // namespace tarnis::cli
