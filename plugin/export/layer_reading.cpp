#include "layer_reading.h"

#include <windows.h>

#include <vector>

namespace tarnis {

CurrentLayerKept::~CurrentLayerKept() {
    if (restored_) return;
    tolerated::clearSelection();
    tolerated::makeCurrent(previous_);
}

bool isQrLayerTitle(const std::u16string& title) {
    const std::u16string_view prefix = kQrLayerPrefix;
    return title.size() >= prefix.size() && title.compare(0, prefix.size(), prefix) == 0;
}

AILayerHandle findOrInsertLayer(const std::u16string& title, AILayerHandle relative,
                                NewLayers& made) {
    if (const AILayerHandle layer = host::layers.byTitle(title)) return layer;
    NewLayer layer = host::layers.insertAbove(relative);
    // Titled before anything is drawn on it: an untitled layer is one that nothing finds again.
    host::layers.setTitle(layer.get(), title);
    return made.add(std::move(layer));
}

void setLayerStates(AILayerHandle layer, bool editable, bool printable) {
    host::layers.setEditable(layer, editable);
    host::layers.setPrinted(layer, printable);
}

void setLayerStates(AILayerHandle layer, bool editable, bool printable, bool visible) {
    setLayerStates(layer, editable, printable);
    host::layers.setVisible(layer, visible);
}

namespace {

// Deselects the art of a layer read for its geometry, and makes the previous layer current again.
void finishLayerRead(AILayerHandle layer, CurrentLayerKept& kept) {
    host::selection.clear();
    host::layers.deselectArt(layer);
    host::layers.setSelected(layer, false);
    kept.restore();
}

void deselectSegments(AIArtHandle object, int16_t count) {
    for (int16_t j = 0; j < count; ++j) host::path.deselectSegment(object, j);
}

bezier toBezier(const AIRealBezier& b) {
    return {{b.p0.h, b.p0.v}, {b.p1.h, b.p1.v}, {b.p2.h, b.p2.v}, {b.p3.h, b.p3.v}};
}

// The cubic from the last anchor back to the first, built from the two anchors: what the host
// answers for the last index of a closed path is not to be relied on.
bezier closingBezier(AIArtHandle object, int16_t count) {
    const AIPathSegment last = host::path.segment(object, static_cast<int16_t>(count - 1));
    const AIPathSegment first = host::path.segment(object, 0);
    return bezier{{last.p.h, last.p.v},
                  {last.out.h, last.out.v},
                  {first.in.h, first.in.v},
                  {first.p.h, first.p.v}};
}

// The cubics of one path: one from each anchor to the next, and for a closed path the closing one.
bezier_list pathBeziers(AIArtHandle object) {
    const int16_t count = host::path.segmentCount(object);
    bezier_list beziers;
    for (int16_t j = 0; j + 1 < count; ++j)
        beziers.push_back(toBezier(host::path.bezier(object, j)));
    if (count > 0 && host::path.closed(object)) beziers.push_back(closingBezier(object, count));
    deselectSegments(object, count);
    return beziers;
}

// Hands the paths of `object` to `consume`: a path itself, or every path inside a group or
// compound path, depth first in paint order. An explicit work list instead of recursion: however
// deeply groups nest, the host's stack is not at risk.
void forEachPathIn(AIArtHandle object, const PathConsumer& consume) {
    std::vector<AIArtHandle> pending{object};
    while (!pending.empty()) {
        const AIArtHandle next = pending.back();
        pending.pop_back();
        const int16_t type = host::art.type(next);
        if (type == kAIPathArt) {
            consume(pathBeziers(next));
        } else if (type == kAIGroupArt || type == kAICompoundPathArt) {
            const std::vector<AIArtHandle> inside = host::art.children(next);
            pending.insert(pending.end(), inside.rbegin(), inside.rend());
        }
    }
}

}  // namespace

void forEachLayerPath(const std::u16string& title, const PathConsumer& consume, NewLayers& made) {
    CurrentLayerKept kept;
    host::selection.clear();
    const AILayerHandle layer = findOrInsertLayer(title, kept.previous(), made);
    setLayerStates(layer, true, false, true);
    host::layers.makeCurrent(layer);
    host::layers.selectArt(layer);
    {
        const SelectedArt selected;
        for (AIArtHandle each : selected.outermost()) forEachPathIn(each, consume);
    }
    finishLayerRead(layer, kept);
}

namespace {

point_list markCentresOn(AILayerHandle layer) {
    host::layers.selectArt(layer);
    point_list centres;
    const SelectedArt selected;
    for (AIArtHandle each : selected.outermost()) {
        if (host::art.type(each) != kAIPathArt) continue;
        const AIRealRect bounds = host::art.bounds(each);
        centres.push_back({(bounds.left + bounds.right) / 2, -((bounds.top + bounds.bottom) / 2)});
        deselectSegments(each, host::path.segmentCount(each));
    }
    return centres;
}

}  // namespace

point_list collectMarkPoints() {
    CurrentLayerKept kept;
    host::selection.clear();
    const AILayerHandle layer = host::layers.byTitle(kMarkLayerTitle);
    if (layer == nullptr) {
        kept.leaveAsIs();
        return {};
    }
    point_list centres;
    try {
        setLayerStates(layer, true, true);
        host::layers.makeCurrent(layer);
        centres = markCentresOn(layer);
        host::selection.clear();
        host::layers.deselectArt(layer);
        host::layers.setSelected(layer, false);
        setLayerStates(layer, false, true);
    } catch (...) {
        // The marks stay locked, as M left them, whatever stopped the read.
        tolerated::setEditable(layer, false);
        throw;
    }
    kept.restore();
    return sortMarkPoints(centres);
}

std::vector<AILayerHandle> findQrLayers() {
    std::vector<AILayerHandle> found;
    const int32_t count = host::layers.count();
    for (int32_t index = 0; index < count; ++index) {
        const AILayerHandle layer = host::layers.nth(index);
        if (isQrLayerTitle(host::layers.title(layer))) found.push_back(layer);
    }
    return found;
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
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, wideCount, ansi.data(), size,
                            nullptr, &lossy) != size)
        return {};
    std::wstring back(units.size() + 1, L'\0');
    const int backCount = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size,
                                              back.data(), static_cast<int>(back.size()));
    if (lossy || backCount != wideCount || back.compare(0, units.size(), wide, units.size()) != 0)
        return {};
    return ansi;
}

}  // namespace

std::string findJobName() {
    host::selection.clear();
    // The first QR layer names the job: the walk stops there.
    const int32_t count = host::layers.count();
    for (int32_t index = 0; index < count; ++index) {
        const std::u16string title = host::layers.title(host::layers.nth(index));
        if (isQrLayerTitle(title))
            return toAnsiExactly(
                std::u16string_view(title).substr(std::u16string_view(kQrLayerPrefix).size()));
    }
    return {};
}

}  // namespace tarnis
