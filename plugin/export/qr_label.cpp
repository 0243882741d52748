// The "Q" command: the next job number as a QR code right of the top-left registration mark, with
// the number as text under it, on a QR layer whose title carries the number.
#include <qrencode.h>

#include <memory>

#include "commands.h"
#include "core/sheet_layout.h"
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
    const HostString title = HostString::fromUtf16(std::u16string(kQrLayerPrefix) +
                                                   std::u16string(number.begin(), number.end()));
    gSuites.layer->SetLayerTitle(layer, title.get());
    gSuites.layer->SetCurrentLayer(layer);
    return layer;
}

// Dark modules as abutting squares, where the shared layout puts them.
void drawModules(const SheetSettings& sheet, const QRcode& symbol) {
    const AIPathStyle module = fillStyle(kMarkBlack);
    for (const module_square& square : qrModuleSquares(sheet, symbol.width, symbol.data)) {
        AIArtHandle art = nullptr;
        if (gSuites.shapeConstruction->NewRect(square.top, square.left, square.bottom, square.right,
                                               false, &art) == kAINoErr)
            gSuites.pathStyle->SetPathStyle(art, &module);
    }
}

void drawNumberText(const std::string& number, AIRealPoint anchor) {
    AIArtHandle reference = nullptr;
    gSuites.art->GetFirstArtOfLayer(nullptr, &reference);
    AIArtHandle text = nullptr;
    if (gSuites.textFrame->NewPointText(0, reference, kAIHorizontalTextOrientation, anchor,
                                        &text) != kAINoErr)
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

    const qr_placement placement = qrPlacement(s.sheet, symbol->width);

    gSuites.matchingArt->DeselectAll();
    deleteOldQrLayer();
    const AILayerHandle layer = insertQrLayer(*number);
    drawModules(s.sheet, *symbol);
    drawNumberText(*number, {placement.textAnchor.x, placement.textAnchor.y});
    setLayerStates(layer, false, true);
    return 0;
}

}  // namespace tarnis
