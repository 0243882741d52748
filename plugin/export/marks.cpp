// The "M" command: registration marks, orientation ticks and the guide frame, each on a layer of
// its own, and the cut and crease layers made ready.
#include "commands.h"
#include "layer_reading.h"
#include "path_styles.h"

namespace tarnis {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A drawing layer emptied and made current; `previous` is made current again by finish().
struct DrawingLayer {
    AILayerHandle previous = nullptr;
    AILayerHandle layer = nullptr;
    double width = 0;   // page size, (0, 0) when the document setup cannot be read
    double height = 0;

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
        drawing.width = setup.width;
        drawing.height = setup.height;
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

void drawLine(AIRealPoint from, AIRealPoint to, const AIPathStyle& style) {
    AIArtHandle line = nullptr;
    if (gSuites.shapeConstruction->NewLinePoint(&from, &to, &line) == kAINoErr)
        gSuites.pathStyle->SetPathStyle(line, &style);
}

void drawOrientationTicks(const JobSettings& s) {
    const DrawingLayer drawing = prepareDrawingLayer(kExtraLayerTitle);
    const AIRealPoint c = {s.markInsetLeft, -s.markInsetTop};
    const double h = mmToPoints(0.5);
    const double r = s.markDiameter / 2;
    const double g = s.markClearance;
    const AIPathStyle tick = strokeStyle(kBlack, mmToPoints(0.5));
    drawLine({c.h - h, c.v - r - g}, {c.h + h, c.v - r - g}, tick);
    drawLine({c.h - h, c.v + r + g}, {c.h + h, c.v + r + g}, tick);
    drawing.finish(true);
}

void drawGuideFrame(const JobSettings& s) {
    const DrawingLayer drawing = prepareDrawingLayer(kAssistLayerTitle);
    const double W = drawing.width, H = drawing.height;
    const double T = s.markInsetTop, L = s.markInsetLeft, R = s.markInsetRight,
                 B = s.markInsetBottom;
    const double r = s.markDiameter / 2, g = s.markClearance;
    const double e = s.frameInset, f = s.frameInsetBottom;
    const double xl = L + r + g;
    const double xr = (W - R) - r - g;
    // Once around the sheet, clockwise on the page, with a notch around each mark.
    const AIRealPoint corners[] = {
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
    };
    const AIPathStyle frame = strokeStyle(kGuideMagenta, mmToPoints(0.25));
    constexpr size_t n = sizeof corners / sizeof corners[0];
    for (size_t i = 0; i < n; ++i) drawLine(corners[i], corners[(i + 1) % n], frame);

    gSuites.layer->SelectArtOnLayer(drawing.layer);
    uint32_t compoundPath = 0;
    if (gSuites.commandManager->GetCommandIDFromName("compoundPath", &compoundPath) == kAINoErr)
        gSuites.menu->InvokeMenuAction(compoundPath);
    drawing.finish(false);
}

void drawMarks(const JobSettings& s) {
    const DrawingLayer drawing = prepareDrawingLayer(kMarkLayerTitle);
    const double W = drawing.width, H = drawing.height;
    const double T = s.markInsetTop, L = s.markInsetLeft, R = s.markInsetRight,
                 B = s.markInsetBottom;
    const AIRealPoint centres[] = {{L, -T}, {W - R, -T}, {L, -H + B}, {W - R, -H + B}};
    const AIPathStyle mark = fillStyle(kBlack);
    for (const AIRealPoint& centre : centres) {
        AIArtHandle circle = nullptr;
        if (gSuites.shapeConstruction->NewEllipticalPie(centre, s.markDiameter, s.markDiameter, 0,
                                                        0, kTwoPi, false, &circle) == kAINoErr)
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
