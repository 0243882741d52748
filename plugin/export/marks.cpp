// The "M" command: registration marks, orientation ticks and the guide frame, each on a layer of
// its own, and the cut and crease layers made ready.
#include "commands.h"
#include "core/sheet_layout.h"
#include "layer_reading.h"
#include "path_styles.h"

namespace tarnis {

namespace {

Said stopped(const Wording& why) {
    return Said(say::kMarksNotFinished, {why});
}

// A drawing layer emptied and made current.
struct DrawingLayer {
    AILayerHandle layer = nullptr;
    page_size page;
};

page_size pageSize() {
    const AIDocumentSetup setup = host::document.setup();
    return {setup.width, setup.height};
}

// Only the art the layer itself holds: its top-level objects, each disposed of with whatever it
// contains. Never "the selection": whatever else is selected is the user's.
void deleteAllArtOn(AILayerHandle layer) {
    setLayerStates(layer, true, true);
    for (AIArtHandle each : host::art.children(host::art.groupOf(layer))) host::art.dispose(each);
}

// The layer of that title emptied, or made (above `previous`, titled before anything is drawn on
// it), and made current.
DrawingLayer prepareDrawingLayer(const std::u16string& title, AILayerHandle previous,
                                 NewLayers& made) {
    DrawingLayer drawing;
    // Marks placed from a page size that could not be read would be cut from the wrong places.
    drawing.page = step(stopped(say::kPageSizeUnreadable), pageSize);
    host::selection.clear();
    drawing.layer = host::layers.byTitle(title);
    if (drawing.layer == nullptr) {
        NewLayer layer = host::layers.insertAbove(previous);
        host::layers.setTitle(layer.get(), title);
        drawing.layer = made.add(std::move(layer));
    } else {
        deleteAllArtOn(drawing.layer);
    }
    host::layers.makeCurrent(drawing.layer);
    return drawing;
}

// Locks the drawing layer and makes the previous layer current again.
void finishDrawing(const DrawingLayer& drawing, bool printable, CurrentLayerKept& kept) {
    host::selection.clear();
    setLayerStates(drawing.layer, false, printable);
    kept.restore();
}

AIRealPoint hostPoint(const point& p) {
    return {p.x, p.y};
}

// A new object keeps only once it has its style: one without is taken away again.
void keepStyled(NewArt drawn, const AIPathStyle& style) {
    host::path.setStyle(drawn.get(), style);
    drawn.release();
}

void drawOrientationTicks(const JobSettings& settings, NewLayers& made) {
    CurrentLayerKept kept;
    const DrawingLayer drawing = prepareDrawingLayer(kExtraLayerTitle, kept.previous(), made);
    const AIPathStyle tick = strokeStyle(kMarkBlack, tickStrokeWidth());
    for (const line& l : orientationTicks(settings.sheet))
        keepStyled(host::shapes.line(hostPoint(l.start), hostPoint(l.end)), tick);
    finishDrawing(drawing, true, kept);
}

void drawGuideFrame(const JobSettings& settings, NewLayers& made) {
    CurrentLayerKept kept;
    const DrawingLayer drawing = prepareDrawingLayer(kAssistLayerTitle, kept.previous(), made);
    const AIPathStyle frame = strokeStyle(kFrameMagenta, frameStrokeWidth());
    for (const line& l : guideFrameLines(settings.sheet, drawing.page))
        keepStyled(host::shapes.line(hostPoint(l.start), hostPoint(l.end)), frame);

    // The selection is the frame's lines alone: it was cleared before they were drawn.
    host::layers.selectArt(drawing.layer);
    host::document.runCommand("compoundPath");
    finishDrawing(drawing, false, kept);
}

void drawMarks(const JobSettings& settings, NewLayers& made) {
    CurrentLayerKept kept;
    const DrawingLayer drawing = prepareDrawingLayer(kMarkLayerTitle, kept.previous(), made);
    const double diameter = settings.sheet.markDiameter;
    const AIPathStyle mark = fillStyle(kMarkBlack);
    for (const point& centre : markCentres(settings.sheet, drawing.page))
        keepStyled(host::shapes.ellipse(hostPoint(centre), diameter, diameter), mark);
    finishDrawing(drawing, true, kept);
}

// A tool layer keeps its content; it is created when missing, and left editable, not printing and
// visible.
void prepareToolLayer(const std::u16string& title, NewLayers& made) {
    CurrentLayerKept kept;
    host::selection.clear();
    const AILayerHandle layer = findOrInsertLayer(title, kept.previous(), made);
    host::layers.makeCurrent(layer);
    setLayerStates(layer, true, false, true);
    kept.restore();
}

}  // namespace

Notice drawMarksAndGuides(const JobSettings& settings) {
    return runCommand(say::kMarksStopped, [&] {
        // Every layer this press makes goes again if a later step stops.
        NewLayers made;
        step(stopped(say::kTicksNotDrawn), [&] { drawOrientationTicks(settings, made); });
        step(stopped(say::kGuideNotDrawn), [&] { drawGuideFrame(settings, made); });
        step(stopped(say::kMarksNotDrawn), [&] { drawMarks(settings, made); });
        step(stopped(say::kCutLayerNotReady), [&] { prepareToolLayer(kCutLayerTitle, made); });
        step(stopped(say::kCreaseLayerNotReady),
             [&] { prepareToolLayer(kCreaseLayerTitle, made); });
        made.keepAll();
    });
}

}  // namespace tarnis
