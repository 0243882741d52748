#include "layer_reading.h"

#include <vector>

namespace tarnis {

SelectedArt::SelectedArt() {
    if (gSuites.matchingArt->GetSelectedArt(&handles_, &count_) != kAINoErr || handles_ == nullptr)
        count_ = 0;
}

SelectedArt::~SelectedArt() {
    if (handles_ != nullptr) gSuites.mdMemory->MdMemoryDisposeHandle(handles_);
}

bool isQrLayerTitle(const std::u16string& title) {
    const std::u16string_view prefix = kQrLayerPrefix;
    return title.size() >= prefix.size() && title.compare(0, prefix.size(), prefix) == 0;
}

AILayerHandle findLayer(const std::u16string& title) {
    const HostString hostTitle = HostString::fromUtf16(title);
    AILayerHandle layer = nullptr;
    if (gSuites.layer->GetLayerByTitle(&layer, hostTitle.get()) != kAINoErr) return nullptr;
    return layer;
}

AILayerHandle findOrInsertLayer(const std::u16string& title, AILayerHandle relative) {
    AILayerHandle layer = findLayer(title);
    if (layer != nullptr) return layer;
    gSuites.layer->InsertLayer(relative, kAIPlaceAbove, &layer);
    const HostString hostTitle = HostString::fromUtf16(title);
    gSuites.layer->SetLayerTitle(layer, hostTitle.get());
    return layer;
}

void setLayerStates(AILayerHandle layer, bool editable, bool printable) {
    gSuites.layer->SetLayerEditable(layer, editable);
    gSuites.layer->SetLayerPrintable(layer, printable);
}

void setLayerStates(AILayerHandle layer, bool editable, bool printable, bool visible) {
    setLayerStates(layer, editable, printable);
    gSuites.layer->SetLayerVisible(layer, visible);
}

namespace {

AILayerHandle currentLayer() {
    AILayerHandle layer = nullptr;
    gSuites.layer->GetCurrentLayer(&layer);
    return layer;
}

// Deselects the art of a layer read for its geometry, and makes `previous` current again.
void finishLayerRead(AILayerHandle layer, AILayerHandle previous) {
    gSuites.matchingArt->DeselectAll();
    gSuites.layer->DeselectArtOnLayer(layer);
    gSuites.layer->SetLayerSelected(layer, false);
    gSuites.layer->SetCurrentLayer(previous);
}

int16_t segmentCount(AIArtHandle path) {
    int16_t count = 0;
    if (gSuites.path->GetPathSegmentCount(path, &count) != kAINoErr) return 0;
    return count;
}

void deselectSegments(AIArtHandle path, int16_t count) {
    for (int16_t j = 0; j < count; ++j) gSuites.path->SetPathSegmentSelected(path, j, false);
}

bezier toBezier(const AIRealBezier& b) {
    return {{b.p0.h, b.p0.v}, {b.p1.h, b.p1.v}, {b.p2.h, b.p2.v}, {b.p3.h, b.p3.v}};
}

// The cubics of one path: one per anchor of a closed path, one fewer for an open one.
bezier_list pathBeziers(AIArtHandle path) {
    const int16_t count = segmentCount(path);
    AIBool closed = true;
    gSuites.path->GetPathClosed(path, &closed);
    const int16_t readable = closed ? count : static_cast<int16_t>(count > 0 ? count - 1 : 0);

    bezier_list beziers;
    for (int16_t j = 0; j < readable; ++j) {
        AIRealBezier b{};
        if (gSuites.path->GetPathBezier(path, j, &b) == kAINoErr) beziers.push_back(toBezier(b));
    }
    deselectSegments(path, count);
    return beziers;
}

int16_t artType(AIArtHandle art) {
    int16_t type = kAIUnknownArt;
    gSuites.art->GetArtType(art, &type);
    return type;
}

// Appends the paths of `art` to `out`: a path itself, or every path inside a group or compound
// path, depth first in paint order.
void appendPaths(AIArtHandle art, bezier_list_list& out) {
    const int16_t type = artType(art);
    if (type == kAIPathArt) {
        out.push_back(pathBeziers(art));
        return;
    }
    if (type != kAIGroupArt && type != kAICompoundPathArt) return;
    AIArtHandle child = nullptr;
    gSuites.art->GetArtFirstChild(art, &child);
    while (child != nullptr) {
        appendPaths(child, out);
        AIArtHandle next = nullptr;
        gSuites.art->GetArtSibling(child, &next);
        child = next;
    }
}

}  // namespace

bezier_list_list collectLayerBeziers(const std::u16string& title) {
    const AILayerHandle previous = currentLayer();
    gSuites.matchingArt->DeselectAll();
    const AILayerHandle layer = findOrInsertLayer(title, previous);
    setLayerStates(layer, true, false, true);
    gSuites.layer->SetCurrentLayer(layer);
    gSuites.layer->SelectArtOnLayer(layer);

    bezier_list_list result;
    {
        const SelectedArt selection;
        for (AIArtHandle art : selection) appendPaths(art, result);
    }
    finishLayerRead(layer, previous);
    return result;
}

line_list_list layerLineLists(const std::u16string& title, double step, double tolerance) {
    return flattenBezierLists(collectLayerBeziers(title), step, tolerance);
}

point_list collectMarkPoints() {
    const AILayerHandle previous = currentLayer();
    gSuites.matchingArt->DeselectAll();
    const AILayerHandle layer = findLayer(kMarkLayerTitle);
    if (layer == nullptr) return {};

    setLayerStates(layer, true, true);
    gSuites.layer->SetCurrentLayer(layer);
    gSuites.layer->SelectArtOnLayer(layer);

    point_list centres;
    {
        const SelectedArt selection;
        for (AIArtHandle art : selection) {
            if (artType(art) != kAIPathArt) continue;
            AIRealRect bounds{};
            gSuites.art->GetArtBounds(art, &bounds);
            centres.push_back(
                {(bounds.left + bounds.right) / 2, -((bounds.top + bounds.bottom) / 2)});
            deselectSegments(art, segmentCount(art));
        }
    }
    gSuites.matchingArt->DeselectAll();
    gSuites.layer->DeselectArtOnLayer(layer);
    gSuites.layer->SetLayerSelected(layer, false);
    setLayerStates(layer, false, true);
    gSuites.layer->SetCurrentLayer(previous);
    return sortMarkPoints(centres);
}

QrLayer findFirstQrLayer() {
    int32_t count = 0;
    gSuites.layer->CountLayers(&count);
    for (int32_t index = 0; index < count; ++index) {
        QrLayer found;
        gSuites.layer->GetNthLayer(index, &found.layer);
        gSuites.layer->GetLayerTitle(found.layer, found.title.out());
        if (isQrLayerTitle(found.title.units())) return found;
    }
    return {};
}

std::string findJobName() {
    gSuites.matchingArt->DeselectAll();
    const QrLayer qr = findFirstQrLayer();
    if (qr.layer == nullptr) return {};

    // Up to four bytes per unit in UTF-8, and the terminator.
    const auto prefixUnits = static_cast<int32_t>(std::u16string_view(kQrLayerPrefix).size());
    const size_t restUnits = qr.title.units().size() - static_cast<size_t>(prefixUnits);
    std::vector<char> buffer(restUnits * 4 + 1);
    int32_t length = 0;
    if (gSuites.unicodeString->GetAs(qr.title.get(), prefixUnits, kAIUTF8Encoding, buffer.data(),
                                     static_cast<int32_t>(buffer.size()), &length) != kAINoErr)
        return {};
    return std::string(buffer.data(), static_cast<size_t>(length));
}

}  // namespace tarnis
