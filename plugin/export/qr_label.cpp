// The "Q" command: the next job number as a QR code right of the top-left registration mark, with
// the number as text under it, on a QR layer whose title carries the number.
#include <qrencode.h>

#include <memory>

#include "commands.h"
#include "job_numbering.h"
#include "layer_reading.h"
#include "path_styles.h"

namespace tarnis {

namespace {

struct QrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};
using QrSymbol = std::unique_ptr<QRcode, QrCodeFree>;

// A text range, released when it goes out of scope.
class TextRange {
public:
    explicit TextRange(AIArtHandle textFrame) {
        gSuites.textFrame->GetATETextRange(textFrame, &ref_);
    }
    ~TextRange() {
        if (ref_ != nullptr) gSuites.textRange()->Release(ref_);
    }
    TextRange(const TextRange&) = delete;
    TextRange& operator=(const TextRange&) = delete;
    ATETextRangeRef get() const { return ref_; }

private:
    ATETextRangeRef ref_ = nullptr;
};

// Deletes the first layer whose title starts with the QR prefix, with its art.
void deleteOldQrLayer() {
    const QrLayer old = findFirstQrLayer();
    if (old.layer != nullptr) gSuites.layer->DeleteLayer(old.layer);
}

AILayerHandle insertQrLayer(const std::string& number) {
    AILayerHandle current = nullptr;
    gSuites.layer->GetCurrentLayer(&current);
    AILayerHandle layer = nullptr;
    gSuites.layer->InsertLayer(current, kAIPlaceAbove, &layer);
    const HostString title =
        HostString::fromUtf16(std::u16string(kQrLayerPrefix) + std::u16string(number.begin(), number.end()));
    gSuites.layer->SetLayerTitle(layer, title.get());
    gSuites.layer->SetCurrentLayer(layer);
    return layer;
}

// Dark modules as abutting squares of side m, row 0 at the top edge y0, column 0 at x0.
void drawModules(const QRcode& symbol, double x0, double y0, double m) {
    const AIPathStyle module = fillStyle(kBlack);
    const int w = symbol.width;
    for (int row = 0; row < w; ++row) {
        for (int col = 0; col < w; ++col) {
            if ((symbol.data[row * w + col] & 1) == 0) continue;
            const double top = y0 - m * row;
            const double left = x0 + m * col;
            AIArtHandle square = nullptr;
            if (gSuites.shapeConstruction->NewRect(top, left, top - m, left + m, false, &square) ==
                kAINoErr)
                gSuites.pathStyle->SetPathStyle(square, &module);
        }
    }
}

void drawNumberText(const std::string& number, AIRealPoint anchor) {
    AIArtHandle reference = nullptr;
    gSuites.art->GetFirstArtOfLayer(nullptr, &reference);
    AIArtHandle text = nullptr;
    if (gSuites.textFrame->NewPointText(0, reference, kAIHorizontalTextOrientation, anchor, &text) !=
        kAINoErr)
        return;
    const TextRange range(text);
    const std::u16string units(number.begin(), number.end());
    gSuites.textRange()->InsertAfter_AsUnicode(
        range.get(), reinterpret_cast<const uint16_t*>(units.c_str()), -1);
}

}  // namespace

int drawQrLabel(const JobSettings& s) {
    const std::optional<std::string> number = nextJobNumber();
    if (!number) return -1;
    const QrSymbol symbol(QRcode_encodeString(number->c_str(), 0, QR_ECLEVEL_H, QR_MODE_8, 1));
    if (!symbol) return -1;

    const double S = s.qrSize;
    const double x0 = (s.markInsetLeft + (s.markDiameter / 2)) + s.qrGap;
    const double y0 = -s.markInsetTop + S / 2;
    const double m = S / static_cast<double>(symbol->width);

    gSuites.matchingArt->DeselectAll();
    deleteOldQrLayer();
    const AILayerHandle layer = insertQrLayer(*number);
    drawModules(*symbol, x0, y0, m);
    drawNumberText(*number, {x0 - mmToPoints(3), (y0 - S) - mmToPoints(3)});
    setLayerStates(layer, false, true);
    return 0;
}

}  // namespace tarnis
