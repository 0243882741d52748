#include "outline/sheet_zones.h"

#include <algorithm>

namespace tarnis::outline {

namespace {

Ring rectangle(double left, double top, double right, double bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// A stroked line of the host's coordinates as the rectangle its stroke covers on the page.
Ring strokeOf(const line& l, double width) {
    const double h = width / 2;
    return rectangle(std::min(l.start.x, l.end.x) - h, std::min(-l.start.y, -l.end.y) - h,
                     std::max(l.start.x, l.end.x) + h, std::max(-l.start.y, -l.end.y) + h);
}

}  // namespace

usable_area usableArea(const SheetSettings& sheet, const page_size& page, double margin,
                       const ZoneSettings& zones) {
    usable_area area;
    const std::array<point, 4> marks = markCentres(sheet, page);
    // marks[0] is the top-left centre, marks[3] the bottom-right (host y, negative down the page).
    area.bounds = {std::max(margin, marks[0].x), std::max(margin, -marks[0].y),
                   std::min(page.width - margin, marks[3].x),
                   std::min(page.height - margin, -marks[3].y)};

    const double reach = sheet.markDiameter / 2 + zones.markReadingClearance;
    const auto keepOut = [&](Ring zone, zone_kind kind) {
        area.keepOut.push_back(std::move(zone));
        area.keepOutKinds.push_back(kind);
    };
    for (const point& c : marks)
        keepOut(rectangle(c.x - reach, -c.y - reach, c.x + reach, -c.y + reach), zone_kind::mark);

    for (const line& tick : orientationTicks(sheet))
        keepOut(strokeOf(tick, tickStrokeWidth()), zone_kind::orientationTick);
    for (const line& l : guideFrameLines(sheet, page))
        keepOut(strokeOf(l, frameStrokeWidth()), zone_kind::guideFrame);

    // The symbol's place does not depend on its module count; 21 is the job number's.
    const qr_placement qr = qrPlacement(sheet, 21);
    const double q = zones.qrQuietZone;
    keepOut(rectangle(qr.topLeft.x - q, -qr.topLeft.y - q, qr.topLeft.x + sheet.qrSize + q,
                      -qr.topLeft.y + sheet.qrSize + q),
            zone_kind::qrLabel);
    // The number's baseline starts at the anchor; its digits stand on it.
    const double em = zones.numberFontSize;
    const double baseline = -qr.textAnchor.y;
    keepOut(rectangle(qr.textAnchor.x - q, baseline - kQrNumberDigitRiseEm * em - q,
                      qr.textAnchor.x + zones.numberDigits * kQrNumberDigitWidthEm * em + q,
                      baseline + kQrNumberDigitDepthEm * em + q),
            zone_kind::jobNumber);
    return area;
}

}  // namespace tarnis::outline
