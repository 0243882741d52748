/*
 * Computes the sheet's marks, ticks, frame and QR label from the settings and the page size alone.
 * Since y is 0 at the top edge and negative below it, insets from the top are negated and insets
 * from the bottom are added to -H. The frame's lines are built from its corners and the module
 * squares from the label's placement, so a change to either carries through. The title functions
 * write and read the prefix that marks a QR layer.
 */
#include "sheet_layout.h"

namespace tarnis {

double tickStrokeWidth() {
    return mmToPoints(0.5);
}

double frameStrokeWidth() {
    return mmToPoints(0.25);
}

std::array<point, 4> markCentres(const SheetSettings& s, const page_size& page) {
    const double W = page.width, H = page.height;
    const double T = s.markInsetTop, L = s.markInsetLeft, R = s.markInsetRight,
                 B = s.markInsetBottom;
    return {{{L, -T}, {W - R, -T}, {L, -H + B}, {W - R, -H + B}}};
}

std::array<line, 2> orientationTicks(const SheetSettings& s) {
    const point c = {s.markInsetLeft, -s.markInsetTop};
    // Half a tick's length, laid off to both sides of the mark's centre.
    const double h = mmToPoints(0.5);
    const double r = s.markDiameter / 2;
    const double g = s.markClearance;
    // c.y - r - g is ((c.y - r) - g), and c.y + r + g is ((c.y + r) + g).
    return {{{{c.x - h, c.y - r - g}, {c.x + h, c.y - r - g}},
             {{c.x - h, c.y + r + g}, {c.x + h, c.y + r + g}}}};
}

std::array<point, 20> guideFrameCorners(const SheetSettings& s, const page_size& page) {
    const double W = page.width, H = page.height;
    const double T = s.markInsetTop, L = s.markInsetLeft, R = s.markInsetRight,
                 B = s.markInsetBottom;
    const double r = s.markDiameter / 2, g = s.markClearance;
    const double e = s.frameInset, f = s.frameInsetBottom;
    // A notch reaches the mark's radius plus the clearance beyond its centre: with the default
    // settings 9 + 2.5 + 0.5 = 12 mm from the page edge.
    const double xl = L + r + g;        // right of the left marks
    const double xr = (W - R) - r - g;  // left of the right marks
    // Every sum is evaluated left to right: -T + r + g is ((-T) + r) + g.
    return {{
        {e, -e},
        {W - e, -e},
        {W - e, -T + r + g},
        {xr, -T + r + g},
        {xr, -T - r - g},
        {W - e, -T - r - g},
        {W - e, -H + B + r + g},
        {xr, -H + B + r + g},
        {xr, -H + B - r - g},
        {W - e, -H + B - r - g},
        {W - e, -H + f},
        {e, -H + f},
        {e, -H + B - r - g},
        {xl, -H + B - r - g},
        {xl, -H + B + r + g},
        {e, -H + B + r + g},
        {e, -T - r - g},
        {xl, -T - r - g},
        {xl, -T + r + g},
        {e, -T + r + g},
    }};
}

std::array<line, 20> guideFrameLines(const SheetSettings& s, const page_size& page) {
    const std::array<point, 20> corners = guideFrameCorners(s, page);
    std::array<line, 20> lines;
    for (std::size_t i = 0; i < corners.size(); ++i)
        lines[i] = {corners[i], corners[(i + 1) % corners.size()]};
    return lines;
}

qr_placement qrPlacement(const SheetSettings& s, int modules) {
    const double S = s.qrSize;
    qr_placement placement;
    // Raising the top by half the side centres the symbol vertically on the top marks. With the
    // defaults its corner lies 12 mm from the left and 4 mm down, and the text anchor 9 mm from
    // the left and 17 mm down.
    placement.topLeft = {(s.markInsetLeft + (s.markDiameter / 2)) + s.qrGap,
                         -s.markInsetTop + S / 2};
    placement.moduleSize = S / static_cast<double>(modules);
    placement.textAnchor = {placement.topLeft.x - mmToPoints(3),
                            (placement.topLeft.y - S) - mmToPoints(3)};
    return placement;
}

std::vector<module_square> qrModuleSquares(const SheetSettings& s, int modules,
                                           const unsigned char* bits) {
    std::vector<module_square> squares;
    // Checked before qrPlacement divides by the module count. Otherwise bits must hold modules *
    // modules bytes.
    if (modules <= 0 || bits == nullptr) return squares;
    const qr_placement placement = qrPlacement(s, modules);
    const double x0 = placement.topLeft.x, y0 = placement.topLeft.y, m = placement.moduleSize;
    for (int row = 0; row < modules; ++row) {
        for (int col = 0; col < modules; ++col) {
            if ((bits[row * modules + col] & 1) == 0) continue;
            // Positions come from the row and column index, not from a running sum, so rounding
            // errors don't build up across the symbol.
            const double top = y0 - m * row;
            const double left = x0 + m * col;
            squares.push_back({top, left, top - m, left + m});
        }
    }
    return squares;
}

bool isQrLayerTitle(std::string_view title) {
    // substr shortens its count to what the title has, so a title shorter than the prefix compares
    // unequal.
    return title.substr(0, layer_title::qrPrefix.size()) == layer_title::qrPrefix;
}

std::string jobNameFromTitle(std::string_view title) {
    // An empty result also comes from a bare prefix; only isQrLayerTitle tells the two apart.
    if (!isQrLayerTitle(title)) return {};
    return std::string(title.substr(layer_title::qrPrefix.size()));
}

std::string qrLayerTitle(std::string_view jobNumber) {
    // jobNameFromTitle undoes this and returns the same number.
    std::string title(layer_title::qrPrefix);
    title += jobNumber;
    return title;
}

}  // namespace tarnis
