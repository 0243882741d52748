// The "M" command: registration marks, orientation ticks and the guide frame, each on a layer of
// its own, and the cut and crease layers made ready.
#include "commands.h"
#include "core/sheet_layout.h"
#include "layer_reading.h"
#include "path_styles.h"

namespace tarnis {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A drawing layer emptied and made current; `previous` is made current again by finish().
struct DrawingLayer {
    AILayerHandle previous = nullptr;
    AILayerHandle layer = nullptr;
    page_size page;  // (0, 0) when the document setup cannot be read

    void finish(bool printable) const {
        gSuites.matchingArt->DeselectAll();
        setLayerStates(layer, false, printable);
        gSuites.layer->SetCurrentLayer(previous);
    }
};

// Disposing of a container disposes of its contents: only the outermost objects are disposed of,
// and no handle is used after its container went.
void deleteAllArtOn(AILayerHandle layer) {
    setLayerStates(layer, true, true);
    gSuites.layer->SelectArtOnLayer(layer);
    const SelectedArt selection;
    for (AIArtHandle art : selection.outermost()) gSuites.art->DisposeArt(art);
}

DrawingLayer prepareDrawingLayer(const std::u16string& title) {
    DrawingLayer drawing;
    gSuites.layer->GetCurrentLayer(&drawing.previous);
    AIDocumentSetup setup{};  // every byte set: the host writes the whole record
    if (readDocumentSetup(&setup) == kAINoErr) {
        drawing.page = {setup.width, setup.height};
    }
    gSuites.matchingArt->DeselectAll();
    drawing.layer = findLayer(title);
    if (drawing.layer == nullptr)
        drawing.layer = findOrInsertLayer(title, drawing.previous);
    else
        deleteAllArtOn(drawing.layer);
    gSuites.layer->SetCurrentLayer(drawing.layer);
    return drawing;
}

AIRealPoint hostPoint(const point& p) {
    return {p.x, p.y};
}

void drawLine(const line& l, const AIPathStyle& style) {
    const AIRealPoint from = hostPoint(l.start);
    const AIRealPoint to = hostPoint(l.end);
    AIArtHandle art = nullptr;
    if (gSuites.shapeConstruction->NewLinePoint(&from, &to, &art) == kAINoErr)
        gSuites.pathStyle->SetPathStyle(art, &style);
}

void drawOrientationTicks(const JobSettings& settings) {
    const DrawingLayer drawing = prepareDrawingLayer(kExtraLayerTitle);
    const AIPathStyle tick = strokeStyle(kMarkBlack, tickStrokeWidth());
    for (const line& l : orientationTicks(settings.sheet)) drawLine(l, tick);
    drawing.finish(true);
}

void drawGuideFrame(const JobSettings& settings) {
    const DrawingLayer drawing = prepareDrawingLayer(kAssistLayerTitle);
    const AIPathStyle frame = strokeStyle(kFrameMagenta, frameStrokeWidth());
    for (const line& l : guideFrameLines(settings.sheet, drawing.page)) drawLine(l, frame);

    gSuites.layer->SelectArtOnLayer(drawing.layer);
    uint32_t compoundPath = 0;
    if (gSuites.commandManager->GetCommandIDFromName("compoundPath", &compoundPath) == kAINoErr)
        gSuites.menu->InvokeMenuAction(compoundPath);
    drawing.finish(false);
}

void drawMarks(const JobSettings& settings) {
    const DrawingLayer drawing = prepareDrawingLayer(kMarkLayerTitle);
    const double diameter = settings.sheet.markDiameter;
    const AIPathStyle mark = fillStyle(kMarkBlack);
    for (const point& centre : markCentres(settings.sheet, drawing.page)) {
        AIArtHandle circle = nullptr;
        if (gSuites.shapeConstruction->NewEllipticalPie(hostPoint(centre), diameter, diameter, 0, 0,
                                                        kTwoPi, false, &circle) == kAINoErr)
            gSuites.pathStyle->SetPathStyle(circle, &mark);
    }
    drawing.finish(true);
}

// A tool layer keeps its content; it is created when missing, and left editable, not printing and
// visible.
void prepareToolLayer(const std::u16string& title) {
    AILayerHandle previous = nullptr;
    gSuites.layer->GetCurrentLayer(&previous);
    gSuites.matchingArt->DeselectAll();
    const AILayerHandle layer = findOrInsertLayer(title, previous);
    gSuites.layer->SetCurrentLayer(layer);
    setLayerStates(layer, true, false, true);
    gSuites.layer->SetCurrentLayer(previous);
}

}  // namespace

void drawMarksAndGuides(const JobSettings& settings) {
    drawOrientationTicks(settings);
    drawGuideFrame(settings);
    drawMarks(settings);
    prepareToolLayer(kCutLayerTitle);
    prepareToolLayer(kCreaseLayerTitle);
}

}  // namespace tarnis
