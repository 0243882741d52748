#include "layer_reading.h"

#include <windows.h>

#include <optional>
#include <unordered_set>
#include <vector>

namespace tarnis {

SelectedArt::SelectedArt() {
    if (gSuites.matchingArt->GetSelectedArt(&handles_, &count_) != kAINoErr || handles_ == nullptr)
        count_ = 0;
}

SelectedArt::~SelectedArt() {
    if (handles_ != nullptr) gSuites.mdMemory->MdMemoryDisposeHandle(handles_);
}

std::vector<AIArtHandle> SelectedArt::outermost() const {
    // A selected container comes with everything inside it, so an object whose parent is listed
    // is inside a listed container: its container stands for it.
    const std::unordered_set<AIArtHandle> listed(begin(), end());
    std::vector<AIArtHandle> result;
    for (AIArtHandle art : *this) {
        AIArtHandle parent = nullptr;
        if (gSuites.art->GetArtParent(art, &parent) != kAINoErr || listed.count(parent) == 0)
            result.push_back(art);
    }
    return result;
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
    gSuites.layer->SetLayerPrinted(layer, printable);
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
    gSuites.layer->SetLayerSelected(layer, 0);
    gSuites.layer->SetCurrentLayer(previous);
}

int16_t segmentCount(AIArtHandle path) {
    int16_t count = 0;
    if (gSuites.path->GetPathSegmentCount(path, &count) != kAINoErr) return 0;
    return count;
}

void deselectSegments(AIArtHandle path, int16_t count) {
    for (int16_t j = 0; j < count; ++j)
        gSuites.path->SetPathSegmentSelected(path, j, kAISegmentNotSelected);
}

bezier toBezier(const AIRealBezier& b) {
    return {{b.p0.h, b.p0.v}, {b.p1.h, b.p1.v}, {b.p2.h, b.p2.v}, {b.p3.h, b.p3.v}};
}

bool isClosed(AIArtHandle path) {
    AIBoolean closed = false;
    if (gSuites.path->GetPathClosed(path, &closed) != kAINoErr) return false;
    return closed != 0;
}

std::optional<AIPathSegment> anchor(AIArtHandle path, int16_t index) {
    AIPathSegment segment{};
    if (gSuites.path->GetPathSegments(path, index, 1, &segment) != kAINoErr) return std::nullopt;
    return segment;
}

// The cubic from the last anchor back to the first, built from the two anchors: what the host
// answers for the last index of a closed path is not to be relied on.
std::optional<bezier> closingBezier(AIArtHandle path, int16_t count) {
    const std::optional<AIPathSegment> last = anchor(path, static_cast<int16_t>(count - 1));
    const std::optional<AIPathSegment> first = anchor(path, 0);
    if (!last || !first) return std::nullopt;
    return bezier{{last->p.h, last->p.v},
                  {last->out.h, last->out.v},
                  {first->in.h, first->in.v},
                  {first->p.h, first->p.v}};
}

// The cubics of one path: one from each anchor to the next, and for a closed path the closing one.
bezier_list pathBeziers(AIArtHandle path) {
    const int16_t count = segmentCount(path);
    bezier_list beziers;
    for (int16_t j = 0; j + 1 < count; ++j) {
        AIRealBezier b{};
        if (gSuites.path->GetPathBezier(path, j, &b) == kAINoErr) beziers.push_back(toBezier(b));
    }
    if (count > 0 && isClosed(path)) {
        if (const std::optional<bezier> closing = closingBezier(path, count))
            beziers.push_back(*closing);
    }
    deselectSegments(path, count);
    return beziers;
}

int16_t artType(AIArtHandle art) {
    int16_t type = kAIUnknownArt;
    gSuites.art->GetArtType(art, &type);
    return type;
}

std::vector<AIArtHandle> children(AIArtHandle container) {
    std::vector<AIArtHandle> result;
    AIArtHandle child = nullptr;
    gSuites.art->GetArtFirstChild(container, &child);
    while (child != nullptr) {
        result.push_back(child);
        AIArtHandle next = nullptr;
        if (gSuites.art->GetArtSibling(child, &next) != kAINoErr) break;
        child = next;
    }
    return result;
}

// Hands the paths of `art` to `consume`: a path itself, or every path inside a group or compound
// path, depth first in paint order. An explicit work list instead of recursion: however deeply
// groups nest, the host's stack is not at risk.
void forEachPathIn(AIArtHandle art, const PathConsumer& consume) {
    std::vector<AIArtHandle> pending{art};
    while (!pending.empty()) {
        const AIArtHandle next = pending.back();
        pending.pop_back();
        const int16_t type = artType(next);
        if (type == kAIPathArt) {
            consume(pathBeziers(next));
        } else if (type == kAIGroupArt || type == kAICompoundPathArt) {
            const std::vector<AIArtHandle> inside = children(next);
            pending.insert(pending.end(), inside.rbegin(), inside.rend());
        }
    }
}

}  // namespace

void forEachLayerPath(const std::u16string& title, const PathConsumer& consume) {
    const AILayerHandle previous = currentLayer();
    gSuites.matchingArt->DeselectAll();
    const AILayerHandle layer = findOrInsertLayer(title, previous);
    setLayerStates(layer, true, false, true);
    gSuites.layer->SetCurrentLayer(layer);
    gSuites.layer->SelectArtOnLayer(layer);

    {
        const SelectedArt selection;
        for (AIArtHandle art : selection.outermost()) forEachPathIn(art, consume);
    }
    finishLayerRead(layer, previous);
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
        for (AIArtHandle art : selection.outermost()) {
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
    gSuites.layer->SetLayerSelected(layer, 0);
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
        gSuites.layer->GetLayerTitle(found.layer, found.title.toFill());
        if (isQrLayerTitle(found.title.units())) return found;
    }
    return {};
}

namespace {

// UTF-16 to the ANSI code page, only when the text comes back unchanged: a name with a character
// that code page cannot hold would be proposed and written as another name.
std::string toAnsiExactly(std::u16string_view units) {
    if (units.empty()) return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
    const int wideCount = static_cast<int>(units.size());
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, wideCount, nullptr, 0,
                                         nullptr, &lossy);
    if (size <= 0 || lossy) return {};
    std::string ansi(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, wideCount, ansi.data(), size, nullptr,
                        &lossy);
    std::wstring back(units.size() + 1, L'\0');
    const int backCount = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size,
                                              back.data(), static_cast<int>(back.size()));
    if (lossy || backCount != wideCount || back.compare(0, units.size(), wide, units.size()) != 0)
        return {};
    return ansi;
}

}  // namespace

std::string findJobName() {
    gSuites.matchingArt->DeselectAll();
    const QrLayer qr = findFirstQrLayer();
    if (qr.layer == nullptr) return {};
    const std::u16string title = qr.title.units();
    return toAnsiExactly(
        std::u16string_view(title).substr(std::u16string_view(kQrLayerPrefix).size()));
}

}  // namespace tarnis
