// Writes the PDF of a sheet that a print must show: a QR code of "50000001" drawn as abutting
// squares (as the plug-in draws it), the number as point text under it, a mark, and a layer that
// does not print. pdf_renders.sh renders and reads it back.
//   pdf_fixture.exe <out.pdf> [--no-text]
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/qr_symbol.h"
#include "document.h"
#include "geometry.h"
#include "host.h"

namespace {

double mm(double value) {
    return value / 25.4 * 72;
}

// The top-left mark's centre, (9 mm, -9 mm), and its diameter, 5 mm.
const hostsim::Point kMark{mm(9), -mm(9)};
const double kMarkDiameter = mm(5);

// The symbol as the plug-in places it: 10 mm square, 0.5 mm right of the mark, centred on the
// mark's height, with the number as text 3 mm left of and below its bottom-left corner.
hostsim::Layer qrLayer(const char* number, bool withText) {
    const std::optional<tarnis::QrSymbol> code = tarnis::encodeJobNumber(number);
    hostsim::Layer layer = hostsim::makeLayer(u"二维码:50000001");
    if (!code) return layer;
    const double size = mm(10);
    const double left = (kMark.x + kMarkDiameter / 2) + mm(0.5), top = kMark.y + size / 2;
    const double module = size / code->width;
    for (int row = 0; row < code->width; ++row) {
        for (int col = 0; col < code->width; ++col) {
            if (!code->dark(row, col)) continue;
            const double y = top - module * row, x = left + module * col;
            hostsim::Art square = hostsim::rectangleShape(y, x, y - module, x + module, false);
            square.style.fill = true;
            square.style.fillColor = {0, 0, 0, 100};
            square.style.stroke = false;
            layer.art.push_back(square);
        }
    }
    if (withText) {
        layer.art.push_back(
            hostsim::makePointText({left - mm(3), (top - size) - mm(3)}, u"50000001"));
    }
    return layer;
}

}  // namespace

int main(int argc, char** argv) {
    const bool withText = !(argc == 3 && std::strcmp(argv[2], "--no-text") == 0);
    if (argc != 2 && withText) {
        std::fputs("usage: pdf_fixture <out.pdf> [--no-text]\n", stderr);
        return 2;
    }
    hostsim::Document sheet;
    sheet.width = 595.28;
    sheet.height = 841.89;
    hostsim::Layer marks = hostsim::makeLayer(u"标记层");
    hostsim::Art mark = hostsim::ellipseShape(kMark, kMarkDiameter, kMarkDiameter, 0, false);
    mark.style.stroke = false;
    mark.style.fillColor = {0, 0, 0, 100};
    marks.art.push_back(mark);
    hostsim::Layer hidden =
        hostsim::makeLayer(u"辅助层", {hostsim::makePointText({300, -400}, u"HIDDEN")});
    hidden.printable = false;
    sheet.layers = {qrLayer("50000001", withText), marks, hidden};
    return hostsim::writeDocumentPdf(sheet, argv[1]) ? 0 : 1;
}
