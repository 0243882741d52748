// The program's verbs, one per button of the plug-in's panel, and its command line.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "raster_images.h"
#include "sheet_layout.h"
#include "spot_colours.h"
#include "svg_sheet.h"

namespace tarnis::cli {

// What a verb's options say. Whatever is not given takes its default.
struct VerbOptions {
    std::optional<std::string> output;  // -o FILE: instead of the sheet itself, or the default name
    std::optional<std::string> counter;  // --counter FILE: instead of the machine's shared one
    std::optional<std::string> ledger;   // --ledger URL: the job ledger instead of a counter file
    std::optional<std::string> folder;   // --out DIR, for run
    bool force = false;  // --force: an existing job file, or a file of another kind, is replaced
    ToolLayers layers;   // --cut-layer TITLE, --crease-layer TITLE
    // Cut lines made from the artwork: --offset for contour, --contour for run (in points).
    std::optional<double> contourOffset;
    std::optional<double> minArea;  // --min-area, in square points
    bool joinedParts = false;       // --parts joined: one line per top-level object (contour)
    bool replace = false;           // --replace: the cut layer's paths give way to the new lines
    std::optional<RgbColour> removeBackground;  // --remove-background COLOUR
    std::optional<double> minOpacity;           // --min-opacity, as a fraction of 1
    // --cut-spot (--cut-spot-name, --crease-spot-name): the cut and crease lines in the print PDF.
    std::optional<CutSpotColours> cutSpots;
};

// "M": marks, ticks and guide frame written into the sheet (in place, or to the output).
void marksCommand(const std::string& sheet, const VerbOptions& options, std::ostream& report);

// "Q": the next number from the job ledger (--ledger, $TARNIS_LEDGER) or else the counter file,
// drawn as the QR layer (every earlier QR layer removed).
void qrCommand(const std::string& sheet, const VerbOptions& options, std::ostream& report);

// "O": the print copy as a PDF (by default beside the sheet, with the extension .pdf).
void pdfCommand(const std::string& sheet, const VerbOptions& options, std::ostream& report);

// The cut line made from the artwork, around every design, written to the cut layer (in place,
// or to the output).
void contourCommand(const std::string& sheet, const VerbOptions& options, std::ostream& report);

// "S": the HPGL job (by default "<job number>.plt" in the current folder), recorded in the job
// ledger when one is configured and the sheet has a job number. Artwork or a line in the zones
// the marks keep clear is told on `warnings`, and the job still written (the sheet may be printed).
void cutCommand(const std::string& sheet, const VerbOptions& options, std::ostream& report,
                std::ostream& warnings);

// M, Q, O and S into an existing folder, with the preview picture; nothing is written unless all
// four succeed (the job number, once issued, is spent).
void runCommand(const std::string& sheet, const VerbOptions& options, std::ostream& report);

// Job files are named after their job number ("50000001.plt"). No verb replaces an existing job
// file unless it is this job's (the same number and the same bytes) or `force` is set: a sheet
// can carry any number, and a job file is another customer's work. `jobNumber` is the number of
// the job being written, nothing for an output that is no job. Throws UserError naming the file.
void refuseReplacingAnotherJob(const std::string& path, const std::optional<std::string>& jobNumber,
                               std::string_view bytes, bool force);

// The whole command line (without the program's name): 0 when done, 1 when the input or the
// request cannot be carried out, 2 for a command line that is not understood. Reports go to
// `out`, errors to `err`.
int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace tarnis::cli
