// Writes the PDF of a sheet that a print must show: a QR code of "50000001" drawn as abutting
// squares (as the plug-in draws it), the number as point text under it, a mark, and a layer that
// does not print. pdf_renders.sh renders and reads it back.
//   pdf_fixture.exe <out.pdf>
#include <qrencode.h>

#include <cstdio>
#include <memory>

#include "document.h"
#include "geometry.h"
#include "host.h"

namespace {

hostsim::Layer qrLayer(const char* number) {
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(number, 0, QR_ECLEVEL_H, QR_MODE_8, 1), QRcode_free);
    hostsim::Layer layer = hostsim::makeLayer(u"二维码:50000001");
    if (!code) return layer;
    const double size = 10 / 25.4 * 72, left = 40, top = -20;
    const double module = size / code->width;
    for (int row = 0; row < code->width; ++row) {
        for (int col = 0; col < code->width; ++col) {
            if (!(code->data[row * code->width + col] & 1)) continue;
            const double y = top - module * row, x = left + module * col;
            hostsim::Art square = hostsim::rectangleShape(y, x, y - module, x + module, false);
            square.style.fill = true;
            square.style.fillColor = {0, 0, 0, 100};
            square.style.stroke = false;
            layer.art.push_back(square);
        }
    }
    layer.art.push_back(hostsim::makePointText({left - 8.5, top - size - 8.5}, u"50000001"));
    return layer;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: pdf_fixture <out.pdf>\n", stderr);
        return 2;
    }
    hostsim::Document sheet;
    sheet.width = 595.28;
    sheet.height = 841.89;
    hostsim::Layer marks = hostsim::makeLayer(u"标记层");
    hostsim::Art mark = hostsim::ellipseShape({25.51, -25.51}, 14.17, 14.17, 0, false);
    mark.style.stroke = false;
    mark.style.fillColor = {0, 0, 0, 100};
    marks.art.push_back(mark);
    hostsim::Layer hidden =
        hostsim::makeLayer(u"辅助层", {hostsim::makePointText({300, -400}, u"HIDDEN")});
    hidden.printable = false;
    sheet.layers = {qrLayer("50000001"), marks, hidden};
    return hostsim::writeDocumentPdf(sheet, argv[1]) ? 0 : 1;
}
