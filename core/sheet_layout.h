// Where the commands draw on a sheet: the registration marks, the orientation ticks, the guide
// frame and the QR label, as numbers in points in the host's document coordinates (y = 0 at the
// page's top edge, down to -height).
//
// Pure: settings and page size in, points out. The plug-in draws these numbers through the host,
// the command-line program writes them into an SVG document; both must print the same sheet, so
// every expression is evaluated in the order its comment states.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"

namespace tarnis {

// The fixed geometry of the cutting job, each length converted once from millimetres.
struct SheetSettings {
    // Curve flattening: a step of the curve parameter (no unit) and the chord tolerance.
    double curveStep = 0.025;
    double curveTolerance = mmToPoints(0.025);

    // Registration marks: centres inset from the page edges, diameter, and the clearance kept
    // around each mark by the guide frame and the orientation ticks.
    double markInsetTop = mmToPoints(9);
    double markInsetLeft = mmToPoints(9);
    double markInsetRight = mmToPoints(9);
    double markInsetBottom = mmToPoints(9);
    double markDiameter = mmToPoints(5);
    double markClearance = mmToPoints(0.5);

    // Guide frame: inset from the top, left and right edges, and from the bottom edge.
    double frameInset = mmToPoints(2.5);
    double frameInsetBottom = mmToPoints(2.5);

    // QR label: the symbol's side and its gap to the top-left mark.
    double qrSize = mmToPoints(10);
    double qrGap = mmToPoints(0.5);
};

struct page_size {
    double width = 0;
    double height = 0;
};

// A colour as the host's four-colour record takes it: cyan, magenta, yellow, black, 0 to 100.
struct cmyk {
    double cyan = 0;
    double magenta = 0;
    double yellow = 0;
    double black = 0;
};

inline constexpr cmyk kMarkBlack = {0, 0, 0, 100};
inline constexpr cmyk kFrameMagenta = {0, 50, 0, 0};

// Stroke widths of the ticks and of the guide frame; marks and QR modules are filled, unstroked.
double tickStrokeWidth();   // mmToPoints(0.5)
double frameStrokeWidth();  // mmToPoints(0.25)

// The four mark centres, in this order: top-left (L, -T), top-right (W - R, -T), bottom-left
// (L, -H + B), bottom-right (W - R, -H + B). Each mark is a filled circle markDiameter across.
std::array<point, 4> markCentres(const SheetSettings& s, const page_size& page);

// Two 1 mm ticks centred on the top-left mark's x: the one just below the mark first, then the one
// just above it, each markClearance away from the mark's edge.
std::array<line, 2> orientationTicks(const SheetSettings& s);

// The twenty corners of the guide frame, clockwise on the page from (e, -e): once around the sheet
// with a rectangular notch around each mark. Line i runs from corner i to corner (i + 1) % 20.
std::array<point, 20> guideFrameCorners(const SheetSettings& s, const page_size& page);

// guideFrameCorners as its twenty lines, in drawing order.
std::array<line, 20> guideFrameLines(const SheetSettings& s, const page_size& page);

// Where the QR label goes for a symbol `modules` wide: the symbol's top-left corner (x0, y0), the
// side of one module, and the anchor of the number text (3 mm left of and below the symbol's
// bottom-left corner).
struct qr_placement {
    point topLeft;
    double moduleSize = 0;
    point textAnchor;
};
qr_placement qrPlacement(const SheetSettings& s, int modules);

// The job number at the text anchor as the command-line program writes it: point text of this
// size, in points, in the renderer's sans-serif. (The plug-in's text takes the host's default
// size.) What the digits of the usual sans fonts cover, smoothed edges included, bounds the zone
// kept clear around them (DejaVu Sans: 0.636 em wide, 0.76 em above the baseline, round digits
// 0.015 em below it; Liberation Sans less).
inline constexpr double kQrNumberFontSize = 10;
inline constexpr double kQrNumberDigitWidthEm = 0.65;
inline constexpr double kQrNumberDigitRiseEm = 0.8;
inline constexpr double kQrNumberDigitDepthEm = 0.05;

// One dark module: top is the greater y.
struct module_square {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

// The dark modules of a square symbol `modules` wide, row by row from the top, left to right;
// module (row, col) is dark when bit 0 of bits[row * modules + col] is set (libqrencode's layout).
// Adjacent dark modules abut exactly.
std::vector<module_square> qrModuleSquares(const SheetSettings& s, int modules,
                                           const unsigned char* bits);

// Layer titles, as UTF-8 (the SVG documents) and as UTF-16 (the host).
namespace layer_title {
inline constexpr std::string_view crease = "\xE5\x8E\x8B\xE7\x97\x95\xE5\xB1\x82";     // 压痕层
inline constexpr std::string_view cut = "\xE5\x88\x87\xE5\x89\xB2\xE5\xB1\x82";        // 切割层
inline constexpr std::string_view marks = "\xE6\xA0\x87\xE8\xAE\xB0\xE5\xB1\x82";      // 标记层
inline constexpr std::string_view assist = "\xE8\xBE\x85\xE5\x8A\xA9\xE5\xB1\x82";     // 辅助层
inline constexpr std::string_view extra = "\xE9\x99\x84\xE5\x8A\xA0\xE5\xB1\x82";      // 附加层
inline constexpr std::string_view qrPrefix = "\xE4\xBA\x8C\xE7\xBB\xB4\xE7\xA0\x81:";  // 二维码:

inline constexpr std::u16string_view crease16 = u"\u538B\u75D5\u5C42";
inline constexpr std::u16string_view cut16 = u"\u5207\u5272\u5C42";
inline constexpr std::u16string_view marks16 = u"\u6807\u8BB0\u5C42";
inline constexpr std::u16string_view assist16 = u"\u8F85\u52A9\u5C42";
inline constexpr std::u16string_view extra16 = u"\u9644\u52A0\u5C42";
inline constexpr std::u16string_view qrPrefix16 = u"\u4E8C\u7EF4\u7801:";
}  // namespace layer_title

// Whether a UTF-8 layer title names a QR layer, and the job number it carries (the rest of the
// title after the prefix, possibly empty).
bool isQrLayerTitle(std::string_view title);
std::string jobNameFromTitle(std::string_view title);
std::string qrLayerTitle(std::string_view jobNumber);

}  // namespace tarnis
