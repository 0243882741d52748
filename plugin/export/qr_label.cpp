// The "Q" command: the next job number as a QR code right of the top-left registration mark, with
// the number as text under it, on a QR layer whose title carries the number.
#include <optional>

#include "commands.h"
#include "core/qr_symbol.h"
#include "core/sheet_layout.h"
#include "layer_reading.h"
#include "ledger_commands.h"
#include "path_styles.h"

namespace tarnis {

namespace {

// The number is spent once issued: the operator is told so, and that the next press draws anew.
Said notDrawn(const std::string& number, const Wording& why) {
    return Said(say::kQrNotDrawn, {why, Said::verbatim(number)});
}

// Every layer whose title starts with the QR prefix goes, with its art: a sheet that printed an
// older code beside the new one could be cut as the older job.
void removeOldQrLayers() {
    host::selection.clear();
    for (const AILayerHandle old : findQrLayers()) host::layers.remove(old);
}

// The new QR layer, titled and current before anything is drawn on it.
AILayerHandle insertQrLayer(const std::string& number, AILayerHandle current, NewLayers& made) {
    NewLayer layer = host::layers.insertAbove(current);
    host::layers.setTitle(
        layer.get(), std::u16string(kQrLayerPrefix) + std::u16string(number.begin(), number.end()));
    host::layers.makeCurrent(layer.get());
    return made.add(std::move(layer));
}

// Dark modules as abutting squares, where the shared layout puts them. They belong to the new
// layer, which takes them with it if the command stops.
void drawModules(const SheetSettings& sheet, const QrSymbol& symbol) {
    const AIPathStyle module = fillStyle(kMarkBlack);
    for (const module_square& square :
         qrModuleSquares(sheet, symbol.width, symbol.modules.data())) {
        NewArt drawn = host::shapes.rectangle(square.top, square.left, square.bottom, square.right);
        host::path.setStyle(drawn.get(), module);
        drawn.release();
    }
}

void drawNumberText(const std::string& number, AIRealPoint anchor) {
    const AIArtHandle reference = host::art.groupOf(nullptr);
    NewArt drawn = host::text.pointText(reference, anchor);
    const TextRange range = host::text.range(drawn.get());
    host::text.insert(range, std::u16string(number.begin(), number.end()));
    drawn.release();
}

void drawLabel(const JobSettings& s, const std::string& number, const QrSymbol& symbol) {
    const qr_placement placement = qrPlacement(s.sheet, symbol.width);
    step(notDrawn(number, say::kOlderQrStays), removeOldQrLayers);

    step(notDrawn(number, say::kQrLayerNotDrawn), [&] {
        // The QR layer stays current after the command; a press that stops makes the layer that
        // was current before it current again.
        CurrentLayerKept kept;
        NewLayers made;
        const AILayerHandle layer = insertQrLayer(number, kept.previous(), made);
        drawModules(s.sheet, symbol);
        drawNumberText(number, {placement.textAnchor.x, placement.textAnchor.y});
        setLayerStates(layer, false, true);
        made.keepAll();
        kept.leaveAsIs();
    });
}

}  // namespace

Notice drawQrLabel(const JobSettings& s) {
    return runCommand(say::kQrStopped, [&] {
        // From the shop's job ledger when the settings name one, else from the counter file.
        const std::string number = issueJobNumber();
        const std::optional<QrSymbol> symbol = encodeJobNumber(number);
        if (!symbol) throw CommandStopped(notDrawn(number, say::kNoQrSymbol));
        drawLabel(s, number, *symbol);
    });
}

}  // namespace tarnis
