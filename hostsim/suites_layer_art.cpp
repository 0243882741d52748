// The document's structure: its setup, layers, selection and art objects.
#include <algorithm>
#include <cstddef>

#include "geometry.h"
#include "host_state.h"

namespace hostsim {
namespace {

static_assert(offsetof(AIDocumentSuite16, GetDocumentSetup) == 10 * sizeof(AnyProc));
static_assert(offsetof(AIDocumentSuite17, GetDocumentSetup) == 11 * sizeof(AnyProc));
static_assert(offsetof(AILayerSuite, SetLayerSelected) == 14 * sizeof(AnyProc));
static_assert(offsetof(AIArtSuite, GetArtSibling) == 5 * sizeof(AnyProc));

// --- Document Suite ---------------------------------------------------------------------------

AIErr getDocumentSetup(AIDocumentSetup* setup) {
    return serve(kAIDocumentSuite, "GetDocumentSetup", [&](Host::State& host) -> AIErr {
        out(setup);
        const Document& document = host.doc();
        *setup = {document.width, document.height};
        return kAINoErr;
    });
}

// --- Layer Suite ------------------------------------------------------------------------------

AIErr countLayers(int32_t* count) {
    return serve(kAILayerSuite, "CountLayers", [&](Host::State& host) -> AIErr {
        out(count) = static_cast<int32_t>(host.doc().layers.size());
        return kAINoErr;
    });
}

AIErr getNthLayer(int32_t index, AILayerHandle* layer) {
    return serve(kAILayerSuite, "GetNthLayer", [&](Host::State& host) -> AIErr {
        out(layer);
        std::vector<Layer>& layers = host.doc().layers;
        require(index >= 0 && index < static_cast<int32_t>(layers.size()), "index out of range");
        *layer = host.handleOf(layers[static_cast<size_t>(index)]);
        return kAINoErr;
    });
}

AIErr getCurrentLayer(AILayerHandle* layer) {
    return serve(kAILayerSuite, "GetCurrentLayer", [&](Host::State& host) -> AIErr {
        out(layer) = host.handleOf(host.currentLayer());
        return kAINoErr;
    });
}

AIErr setCurrentLayer(AILayerHandle layer) {
    return serve(kAILayerSuite, "SetCurrentLayer", [&](Host::State& host) -> AIErr {
        host.doc().currentLayer = host.layerIndex(layer);
        return kAINoErr;
    });
}

AIErr getLayerByTitle(AILayerHandle* layer, AIUnicodeStringRef title) {
    return serve(kAILayerSuite, "GetLayerByTitle", [&](Host::State& host) -> AIErr {
        out(layer) = nullptr;
        const std::u16string& wanted = host.string(title).units;
        for (Layer& candidate : host.doc().layers) {
            if (candidate.title == wanted) {
                *layer = host.handleOf(candidate);
                return kAINoErr;
            }
        }
        return kAINoSuchObjectErr;
    });
}

AIErr insertLayer(AILayerHandle relative, int16_t placement, AILayerHandle* layer) {
    return serve(kAILayerSuite, "InsertLayer", [&](Host::State& host) -> AIErr {
        out(layer);
        require(placement == kAIPlaceAbove || placement == kAIPlaceBelow, "unknown placement");
        Document& document = host.doc();
        int index = relative ? host.layerIndex(relative) : 0;
        if (relative && placement == kAIPlaceBelow) ++index;
        Layer made =
            makeLayer(u"Layer " + utf16FromUtf8(std::to_string(document.layers.size() + 1)));
        made.id = host.nextId++;
        document.layers.insert(document.layers.begin() + index, std::move(made));
        if (document.currentLayer >= index) ++document.currentLayer;
        if (document.currentLayer < 0) document.currentLayer = index;
        *layer = host.handleOf(document.layers[static_cast<size_t>(index)]);
        return kAINoErr;
    });
}

AIErr deleteLayer(AILayerHandle layer) {
    return serve(kAILayerSuite, "DeleteLayer", [&](Host::State& host) -> AIErr {
        Document& document = host.doc();
        const int index = host.layerIndex(layer);
        document.layers.erase(document.layers.begin() + index);
        // The layer below the deleted current one becomes current, or the new bottom one.
        if (document.currentLayer > index) --document.currentLayer;
        const int count = static_cast<int>(document.layers.size());
        document.currentLayer = std::min(document.currentLayer, count - 1);
        return kAINoErr;
    });
}

AIErr getLayerTitle(AILayerHandle layer, AIUnicodeStringRef* title) {
    return serve(kAILayerSuite, "GetLayerTitle", [&](Host::State& host) -> AIErr {
        out(title) = host.newString(host.layer(layer).title);
        return kAINoErr;
    });
}

AIErr setLayerTitle(AILayerHandle layer, AIUnicodeStringRef title) {
    return serve(kAILayerSuite, "SetLayerTitle", [&](Host::State& host) -> AIErr {
        host.layer(layer).title = host.string(title).units;
        return kAINoErr;
    });
}

// The three layer states differ only in which flag they set.
AIErr setLayerFlag(const char* call, AILayerHandle layer, bool Layer::*flag, AIBool on) {
    return serve(kAILayerSuite, call, [&](Host::State& host) -> AIErr {
        host.layer(layer).*flag = on != 0;
        return kAINoErr;
    });
}

AIErr selectArtOnLayer(AILayerHandle layer) {
    return serve(kAILayerSuite, "SelectArtOnLayer", [&](Host::State& host) -> AIErr {
        Layer& target = host.layer(layer);
        if (!target.editable || !target.visible) return kAINoErr;
        for (Art& art : target.art) art.selected = true;
        return kAINoErr;
    });
}

AIErr deselectArtOnLayer(AILayerHandle layer) {
    return serve(kAILayerSuite, "DeselectArtOnLayer", [&](Host::State& host) -> AIErr {
        for (Art& art : host.layer(layer).art) art.selected = false;
        return kAINoErr;
    });
}

AIErr setLayerSelected(AILayerHandle layer, AIBool) {
    // The layers list's own selection is not modelled.
    return serve(kAILayerSuite, "SetLayerSelected", [&](Host::State& host) -> AIErr {
        host.layer(layer);
        return kAINoErr;
    });
}

// --- Matching Art and MdMemory Suites ---------------------------------------------------------

AIErr getSelectedArt(AIArtHandle*** matches, int32_t* count) {
    return serve(kAIMatchingArtSuite, "GetSelectedArt", [&](Host::State& host) -> AIErr {
        out(matches) = nullptr;
        out(count) = 0;
        std::vector<AIArtHandle> selected;
        std::vector<Layer>& layers = host.doc().layers;
        for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
            for (Art& art : layer->art) {
                if (art.selected) selected.push_back(host.handleOf(art));
            }
        }
        if (selected.empty()) return kAINoErr;
        ArtArray* array = host.artArrays.make();
        array->items = std::move(selected);
        array->first = array->items.data();
        *matches = &array->first;
        *count = static_cast<int32_t>(array->items.size());
        return kAINoErr;
    });
}

AIErr deselectAll() {
    return serve(kAIMatchingArtSuite, "DeselectAll", [&](Host::State& host) -> AIErr {
        for (Layer& layer : host.doc().layers) {
            for (Art& art : layer.art) art.selected = false;
        }
        return kAINoErr;
    });
}

AIErr disposeHandle(AIMdMemoryHandle handle) {
    return serve(kAIMdMemorySuite, "MdMemoryDisposeHandle", [&](Host::State& host) -> AIErr {
        for (const auto& array : host.artArrays) {
            if (handle == &array->first) {
                host.artArrays.take(array.get());
                return kAINoErr;
            }
        }
        throw HostError{kAIBadParameterErr, "memory the host never handed out"};
    });
}

// --- Art Suite --------------------------------------------------------------------------------

int16_t typeOf(const Art& art) {
    switch (art.kind) {
        case ArtKind::path:
            return kAIPathArt;
        case ArtKind::group:
            return kAIGroupArt;
        case ArtKind::compoundPath:
            return kAICompoundPathArt;
        case ArtKind::pointText:
            return kAITextFrameArt;
    }
    return kAIUnknownArt;
}

AIErr getArtType(AIArtHandle art, int16_t* type) {
    return serve(kAIArtSuite, "GetArtType", [&](Host::State& host) -> AIErr {
        out(type);
        *type = host.layerOfGroup(art) ? int16_t{kAIGroupArt} : typeOf(host.art(art).art());
        return kAINoErr;
    });
}

AIErr getArtBounds(AIArtHandle art, AIRealRect* bounds) {
    return serve(kAIArtSuite, "GetArtBounds", [&](Host::State& host) -> AIErr {
        out(bounds);
        std::optional<Bounds> box;
        if (Layer* layer = host.layerOfGroup(art)) {
            for (const Art& each : layer->art) box = unite(box, artBounds(each));
        } else {
            box = artBounds(host.art(art).art());
        }
        require(box.has_value(), "art without extent");
        *bounds = {box->left, box->top, box->right, box->bottom};
        return kAINoErr;
    });
}

AIErr disposeArt(AIArtHandle art) {
    return serve(kAIArtSuite, "DisposeArt", [&](Host::State& host) -> AIErr {
        require(host.layerOfGroup(art) == nullptr, "a layer's group art cannot be disposed of");
        ArtPlace place = host.art(art);
        place.siblings->erase(place.siblings->begin() + static_cast<std::ptrdiff_t>(place.index));
        return kAINoErr;
    });
}

AIErr getFirstArtOfLayer(AILayerHandle layer, AIArtHandle* art) {
    return serve(kAIArtSuite, "GetFirstArtOfLayer", [&](Host::State& host) -> AIErr {
        Layer& target = layer ? host.layer(layer) : host.currentLayer();
        out(art) = reinterpret_cast<AIArtHandle>(host.handleOf(target));
        return kAINoErr;
    });
}

AIErr getArtFirstChild(AIArtHandle art, AIArtHandle* child) {
    return serve(kAIArtSuite, "GetArtFirstChild", [&](Host::State& host) -> AIErr {
        out(child) = nullptr;
        Layer* layer = host.layerOfGroup(art);
        std::vector<Art>& children = layer ? layer->art : host.art(art).art().children;
        if (!children.empty()) *child = host.handleOf(children.front());
        return kAINoErr;
    });
}

AIErr getArtSibling(AIArtHandle art, AIArtHandle* sibling) {
    return serve(kAIArtSuite, "GetArtSibling", [&](Host::State& host) -> AIErr {
        out(sibling) = nullptr;
        if (host.layerOfGroup(art)) return kAINoErr;  // layers' groups are not siblings here
        ArtPlace place = host.art(art);
        if (place.index + 1 < place.siblings->size()) {
            *sibling = host.handleOf((*place.siblings)[place.index + 1]);
        }
        return kAINoErr;
    });
}

}  // namespace

SuiteTable documentSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    if (suite.version == 16) {
        return builder.build<AIDocumentSuite16>(
            suite, [](AIDocumentSuite16& table) { table.GetDocumentSetup = getDocumentSetup; });
    }
    return builder.build<AIDocumentSuite17>(
        suite, [](AIDocumentSuite17& table) { table.GetDocumentSetup = getDocumentSetup; });
}

SuiteTable layerSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AILayerSuite>(suite, [](AILayerSuite& table) {
        table.CountLayers = countLayers;
        table.GetNthLayer = getNthLayer;
        table.GetCurrentLayer = getCurrentLayer;
        table.SetCurrentLayer = setCurrentLayer;
        table.GetLayerByTitle = getLayerByTitle;
        table.InsertLayer = insertLayer;
        table.DeleteLayer = deleteLayer;
        table.GetLayerTitle = getLayerTitle;
        table.SetLayerTitle = setLayerTitle;
        table.SetLayerEditable = [](AILayerHandle layer, AIBool on) {
            return setLayerFlag("SetLayerEditable", layer, &Layer::editable, on);
        };
        table.SetLayerPrintable = [](AILayerHandle layer, AIBool on) {
            return setLayerFlag("SetLayerPrintable", layer, &Layer::printable, on);
        };
        table.SetLayerVisible = [](AILayerHandle layer, AIBool on) {
            return setLayerFlag("SetLayerVisible", layer, &Layer::visible, on);
        };
        table.SelectArtOnLayer = selectArtOnLayer;
        table.DeselectArtOnLayer = deselectArtOnLayer;
        table.SetLayerSelected = setLayerSelected;
    });
}

SuiteTable matchingArtSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIMatchingArtSuite>(suite, [](AIMatchingArtSuite& table) {
        table.GetSelectedArt = getSelectedArt;
        table.DeselectAll = deselectAll;
    });
}

SuiteTable mdMemorySuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIMdMemorySuite>(
        suite, [](AIMdMemorySuite& table) { table.MdMemoryDisposeHandle = disposeHandle; });
}

SuiteTable artSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIArtSuite>(suite, [](AIArtSuite& table) {
        table.GetArtType = getArtType;
        table.GetArtBounds = getArtBounds;
        table.DisposeArt = disposeArt;
        table.GetFirstArtOfLayer = getFirstArtOfLayer;
        table.GetArtFirstChild = getArtFirstChild;
        table.GetArtSibling = getArtSibling;
    });
}

}  // namespace hostsim
