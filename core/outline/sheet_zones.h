// Where artwork may go on a sheet that the commands will mark: inside the page margin and the
// rectangle the plotter reaches between its registration marks, and clear of everything the
// commands draw or the plotter's camera reads (the marks and the space around them, the
// orientation ticks, the guide frame, the QR label and its number). Derived from the sheet layout,
// so that a change to the marks moves the zones with them.
//
// Page points, y growing down the page (the host's document coordinates with y negated).
#pragma once

#include "job_ledger_contract.h"
#include "outline/polygon.h"
#include "sheet_layout.h"

namespace tarnis::outline {

// The digits of a positive number in decimal.
constexpr int decimalDigits(long long number) {
    int digits = 1;
    for (; number >= 10; number /= 10) ++digits;
    return digits;
}

// Clear space kept around what the commands draw: the camera's view around each mark's edge, the
// quiet zone around the QR symbol (four modules of the usual 21-module symbol), and the room
// reserved for the job number written under it.
struct ZoneSettings {
    double markReadingClearance = mmToPoints(5);
    double qrQuietZone = mmToPoints(2);
    // The number as `run` writes it, as long as the longest that a counter or a ledger issues.
    double numberFontSize = kQrNumberFontSize;
    int numberDigits = decimalDigits(kLastJobNumber);
};

// What a zone keeps clear, for messages that name it.
enum class zone_kind { mark, orientationTick, guideFrame, qrLabel, jobNumber };

struct usable_area {
    // The page inside the margin, intersected with the rectangle spanned by the mark centres.
    box bounds;
    // The zones inside (or reaching into) the bounds where nothing placed may go, as rectangles.
    Rings keepOut;
    // What each zone of keepOut keeps clear, in the same order.
    std::vector<zone_kind> keepOutKinds;
};

usable_area usableArea(const SheetSettings& sheet, const page_size& page, double margin,
                       const ZoneSettings& zones = {});

}  // namespace tarnis::outline
