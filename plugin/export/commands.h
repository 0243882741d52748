// The four commands of the panel's buttons. Each answers what the operator is to be told: nothing
// when it did its work (or the operator cancelled it), or one sentence saying what was not done
// and why.
#pragma once

#include <windows.h>

#include "command_stop.h"
#include "job_settings.h"

namespace tarnis {

// "M": marks, orientation ticks and guide frame on their own layers; the cut and crease layers
// made ready. Deletes nothing but the art of its own three drawing layers, draws nothing on any
// other layer, and takes away the layers it made when it stops.
Notice drawMarksAndGuides(const JobSettings& settings);

// "Q": the next job number as a QR code beside the top-left mark, on a new QR layer that replaces
// every older one. The number comes from the shop's job ledger when the settings file names one,
// else from the counter file. A number once issued stays spent; the new layer is drawn only once
// every older QR layer is gone.
Notice drawQrLabel(const JobSettings& settings);

// "O": a PDF copy of the document as "ABDOPQR.pdf" in the public documents folder. Whatever stops
// it, no older copy stays under that name.
Notice saveDocumentCopy();

// O's first step, which needs no host: the older copy, and any copy an earlier save left under
// the name the host saves to, removed. Also done when O cannot even start.
void discardDocumentCopies();

// "S": the save dialog (owned by `owner`) and then the job file, which the shop's job ledger, when
// the settings file names one, records on the job number's row. The file stays written when it
// cannot be recorded; the notice says so.
Notice saveJobFileDialog(HWND owner, const JobSettings& settings);

// Tells the operator why a command stopped, in the operator's language (operatorLanguage): a
// warning box owned by `owner`, its text in UTF-16, so that Chinese shows whatever the ANSI code
// page. Nothing is left to do when the box itself cannot be shown.
void tellOperator(HWND owner, const Said& why);

}  // namespace tarnis
