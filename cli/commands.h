// The program's verbs, one per button of the plug-in's panel, and its command line.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "sheet_layout.h"

namespace tarnis::cli {

// "M": marks, ticks and guide frame written into the sheet (in place, or to `output`).
void marksCommand(const std::string& sheet, const std::optional<std::string>& output,
                  std::ostream& report);

// "Q": the next number from the counter file, drawn as the QR layer.
void qrCommand(const std::string& sheet, const std::optional<std::string>& output,
               const std::optional<std::string>& counterFile, std::ostream& report);

// "O": the print copy as a PDF (by default beside the sheet, with the extension .pdf).
void pdfCommand(const std::string& sheet, const std::optional<std::string>& output,
                std::ostream& report);

// "S": the HPGL job (by default "<job number>.plt" in the current folder).
void cutCommand(const std::string& sheet, const std::optional<std::string>& output,
                std::ostream& report);

// M, Q, O and S into an existing folder, with the preview picture; nothing is written unless all
// four succeed (the job number, once issued, is spent).
void runCommand(const std::string& sheet, const std::string& folder,
                const std::optional<std::string>& counterFile, std::ostream& report);

// The whole command line (without the program's name): 0 when done, 1 when the input or the
// request cannot be carried out, 2 for a command line that is not understood. Reports go to
// `out`, errors to `err`.
int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace tarnis::cli
