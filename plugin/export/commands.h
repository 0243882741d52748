// The four commands of the panel's buttons.
#pragma once

#include <windows.h>

#include "job_settings.h"

namespace tarnis {

// "M": marks, orientation ticks and guide frame on their own layers; the cut and crease layers
// made ready.
void drawMarksAndGuides(const JobSettings& settings);

// "Q": the next job number as a QR code beside the top-left mark. 0 when drawn, -1 when no symbol
// could be made.
int drawQrLabel(const JobSettings& settings);

// "O": a PDF copy of the document as "ABDOPQR.pdf" in the public documents folder. Answers 0.
int saveDocumentCopy();

// "S": the save dialog (owned by `owner`) and then the job file.
void saveJobFileDialog(HWND owner, const JobSettings& settings);

}  // namespace tarnis
