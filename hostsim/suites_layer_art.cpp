// The document's structure: its setup, layers, selection and art objects.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "geometry.h"
#include "serve.h"

namespace hostsim {
namespace {

// Serves a simulated host's document setup, layer, matching art, handle memory and art calls to a
// plug-in. Each entry point hands its body to serve, which supplies the Host::State that the body
// reads or changes, and the table builders at the end put those entry points in the slots a
// plug-in calls through. Layers are kept top first, with the current one held as an index, so
// inserting and deleting must adjust it. An array from getSelectedArt stays with the host until it
// is passed to disposeHandle. A layer also stands for its own group art, so the art calls test for
// that case before they look up ordinary art.
static_assert(offsetof(AIDocumentSuite16, GetDocumentSetup) == 10 * sizeof(AnyProc));
static_assert(offsetof(AIDocumentSuite17, GetDocumentSetup) == 11 * sizeof(AnyProc));
// Callers reach an entry by its position, so a field added or removed above it would send the call
// to another function. With 8-byte pointers, slot 24 lies at byte 192.
static_assert(offsetof(AILayerSuite, GetLayerByTitle) == 24 * sizeof(AnyProc));
static_assert(offsetof(AILayerSuite, SelectArtOnLayer) == 28 * sizeof(AnyProc));
static_assert(sizeof(AILayerSuite) == 40 * sizeof(AnyProc));
static_assert(offsetof(AIMatchingArtSuite, DeselectAll) == 7 * sizeof(AnyProc));
static_assert(offsetof(AIMdMemorySuite, MdMemoryDisposeHandle) == 1 * sizeof(AnyProc));
static_assert(offsetof(AIArtSuite, GetArtBounds) == 13 * sizeof(AnyProc));
static_assert(sizeof(AIDocumentSetup) == 56);

// --- Document Suite ---------------------------------------------------------------------------

// What the host writes into the fields of the setup record that the plug-in never reads: each
// field's own offset, so that a test sees every one of them written.
constexpr int32_t kSetupReserved16 = 16;
constexpr double kSetupReserved24 = 24;
// Five 4-byte integers in a row, starting at byte 32, so the last one starts at 48 and ends at 52.
constexpr int32_t kSetupReserved32[5] = {32, 36, 40, 44, 48};

// All 56 bytes, padding included: a caller that declared a shorter record is overrun here as it
// would be by the host.
AIErr getDocumentSetup(AIDocumentSetup* setup) {
    return serve(
        kAIDocumentSuite, "GetDocumentSetup", outs(setup), [&](Host::State& host) -> AIErr {
            out(setup);
            const Document& document = host.doc();
            AIDocumentSetup record;
            // Clears the padding as well as the fields: the 4-byte value at 16 leaves bytes 20 to
            // 23 unused before the double at 24, and the array ends at 52 of 56. Without this the
            // caller could receive whatever was on the stack there.
            std::memset(&record, 0, sizeof record);
            record.width = document.width;
            record.height = document.height;
            record.reserved16 = kSetupReserved16;
            record.reserved24 = kSetupReserved24;
            std::copy(std::begin(kSetupReserved32), std::end(kSetupReserved32), record.reserved32);
            // Copies raw bytes because a plain structure assignment need not carry the padding
            // across.
            std::memcpy(setup, &record, sizeof record);
            return kAINoErr;
        });
}

// --- Layer Suite ------------------------------------------------------------------------------

AIErr countLayers(int32_t* count) {
    return serve(kAILayerSuite, "CountLayers", outs(count), [&](Host::State& host) -> AIErr {
        out(count) = static_cast<int32_t>(host.doc().layers.size());
        return kAINoErr;
    });
}

AIErr getNthLayer(int32_t index, AILayerHandle* layer) {
    return serve(kAILayerSuite, "GetNthLayer", outs(layer), [&](Host::State& host) -> AIErr {
        out(layer);
        std::vector<Layer>& layers = host.doc().layers;
        // The size is cast to a signed type so that a negative index is compared as negative, and
        // the index becomes size_t only after passing. With three layers, 0 to 2 are accepted and
        // 3 is refused.
        require(index >= 0 && index < static_cast<int32_t>(layers.size()), "index out of range");
        *layer = host.handleOf(layers[static_cast<size_t>(index)]);
        return kAINoErr;
    });
}

AIErr getCurrentLayer(AILayerHandle* layer) {
    return serve(kAILayerSuite, "GetCurrentLayer", outs(layer), [&](Host::State& host) -> AIErr {
        out(layer) = host.handleOf(host.currentLayer());
        return kAINoErr;
    });
}

AIErr setCurrentLayer(AILayerHandle layer) {
    return serve(kAILayerSuite, "SetCurrentLayer", [&](Host::State& host) -> AIErr {
        // Stores a position, not an identity, which is why insertLayer and deleteLayer have to
        // move it when layers shift.
        host.doc().currentLayer = host.layerIndex(layer);
        return kAINoErr;
    });
}

AIErr getLayerByTitle(AILayerHandle* layer, const AIUnicodeStringHolder* title) {
    return serve(kAILayerSuite, "GetLayerByTitle", outs(layer), [&](Host::State& host) -> AIErr {
        out(layer) = nullptr;
        const std::u16string& wanted = host.strings.read(title);
        // Searches from the top layer down and stops at the first exact match, so of two layers
        // with the same title the upper one is returned.
        for (Layer& candidate : host.doc().layers) {
            if (candidate.title == wanted) {
                *layer = host.handleOf(candidate);
                return kAINoErr;
            }
        }
        // A title that is not found is reported by a returned code, not a thrown HostError, and
        // the handle stays null.
        return kNoSuchObjectErr;
    });
}

// Where a new layer goes: above or below another, or above or below all of them.
int insertionIndex(Host::State& host, AILayerHandle relative, int16_t paintOrder) {
    // The result is a position in a list whose front is the top layer, and it may equal the list's
    // size, which means appending at the bottom.
    switch (paintOrder) {
        case kAIPlaceAbove:
        case kAIPlaceBelow: {
            // Only the two relative orders need a layer; the two that place against all layers
            // ignore the argument, so it may be null there.
            require(relative != nullptr, "no layer to place the new one against");
            const int index = host.layerIndex(relative);
            // Inserting at a layer's own index pushes that layer down. Against a layer at index 2,
            // above gives 2 and below gives 3.
            return paintOrder == kAIPlaceAbove ? index : index + 1;
        }
        case kAIPlaceAboveAll:
            return 0;
        case kAIPlaceBelowAll:
            return static_cast<int>(host.doc().layers.size());
        default:
            throw HostError{kAIBadParameterErr, "not a paint order for layers"};
    }
}

AIErr insertLayer(AILayerHandle relative, int16_t paintOrder, AILayerHandle* layer) {
    return serve(kAILayerSuite, "InsertLayer", outs(layer), [&](Host::State& host) -> AIErr {
        out(layer);
        // Worked out before anything changes, so a bad handle or paint order throws with the
        // document untouched.
        const int index = insertionIndex(host, relative, paintOrder);
        Document& document = host.doc();
        // The number is the new layer count, not a unique one: with three layers the title is
        // "Layer 4", even if an earlier deletion left a layer already called that.
        Layer made =
            makeLayer(u"Layer " + utf16FromUtf8(std::to_string(document.layers.size() + 1)));
        made.id = host.newId();
        // The insertion may move every layer in memory, so references taken earlier no longer
        // hold, and the returned handle is made from the stored element, not from the moved-from
        // local.
        document.layers.insert(document.layers.begin() + index, std::move(made));
        // Keeps the same layer current after the shift. With index 2 current, inserting at 1 or 2
        // makes it 3, while inserting at 3 leaves it alone. The new layer does not become current.
        if (document.currentLayer >= index) ++document.currentLayer;
        // A negative index means there was no layer, and then the new one becomes current. This
        // must follow the shift above, which would otherwise move the fresh index one too far.
        if (document.currentLayer < 0) document.currentLayer = index;
        *layer = host.handleOf(document.layers[static_cast<size_t>(index)]);
        return kAINoErr;
    });
}

AIErr deleteLayer(AILayerHandle layer) {
    return serve(kAILayerSuite, "DeleteLayer", [&](Host::State& host) -> AIErr {
        Document& document = host.doc();
        const int index = host.layerIndex(layer);
        // Must come before the erase, while the layer and its contents still exist to be retired.
        host.retire(document.layers[static_cast<size_t>(index)]);
        document.layers.erase(document.layers.begin() + index);
        // The layer below the deleted current one becomes current, or the new bottom one.
        if (document.currentLayer > index) --document.currentLayer;
        const int count = static_cast<int>(document.layers.size());
        // Deleting the bottom layer while it is current needs this: of three layers with index 2
        // current, two remain and the index becomes 1. Deleting the last remaining layer gives -1,
        // the value insertLayer recognises as no current layer.
        document.currentLayer = std::min(document.currentLayer, count - 1);
        return kAINoErr;
    });
}

AIErr getLayerTitle(AILayerHandle layer, AIUnicodeStringHolder* title) {
    return serve(kAILayerSuite, "GetLayerTitle", outs(title), [&](Host::State& host) -> AIErr {
        host.strings.fill(title, host.layer(layer).title);
        return kAINoErr;
    });
}

AIErr setLayerTitle(AILayerHandle layer, const AIUnicodeStringHolder* title) {
    return serve(kAILayerSuite, "SetLayerTitle", [&](Host::State& host) -> AIErr {
        Layer& target = host.layer(layer);
        target.title = host.strings.read(title);
        return kAINoErr;
    });
}

// The three layer states differ only in which flag they read or set.
AIErr getLayerFlag(const char* call, AILayerHandle layer, bool Layer::*flag, AIBoolean* on) {
    // The call name is passed in because one body serves three entry points, and serve needs the
    // name of the one that was called.
    return serve(kAILayerSuite, call, outs(on), [&](Host::State& host) -> AIErr {
        out(on);
        *on = host.layer(layer).*flag ? 1 : 0;
        return kAINoErr;
    });
}

AIErr setLayerFlag(const char* call, AILayerHandle layer, bool Layer::*flag, AIBoolean on) {
    return serve(kAILayerSuite, call, [&](Host::State& host) -> AIErr {
        // Any nonzero value is stored as true, so a layer set with 5 reads back as 1.
        host.layer(layer).*flag = on != 0;
        return kAINoErr;
    });
}

// The layers list's own selection: kept, but it selects no art.
AIErr getLayerSelected(AILayerHandle layer, AIBoolean* selected) {
    return serve(kAILayerSuite, "GetLayerSelected", outs(selected),
                 [&](Host::State& host) -> AIErr {
                     out(selected);
                     *selected = host.selectedLayers.count(host.layer(layer).id) ? 1 : 0;
                     return kAINoErr;
                 });
}

AIErr setLayerSelected(AILayerHandle layer, AIBoolean selected) {
    return serve(kAILayerSuite, "SetLayerSelected", [&](Host::State& host) -> AIErr {
        // The selection is kept by layer id, not position, so it stays with its layer when others
        // are inserted or deleted around it.
        const uint32_t id = host.layer(layer).id;
        if (selected) {
            host.selectedLayers.insert(id);
        } else {
            host.selectedLayers.erase(id);
        }
        return kAINoErr;
    });
}

// Goes down to every depth, because an object can carry its own selected flag inside a container
// that is not selected, and listSelected would still report it.
void deselect(std::vector<Art>& list) {
    for (Art& art : list) {
        art.selected = false;
        deselect(art.children);
    }
}

// Selecting a layer's top-level objects selects what they hold too (see listSelected).
AIErr selectArtOnLayer(AILayerHandle layer) {
    return serve(kAILayerSuite, "SelectArtOnLayer", [&](Host::State& host) -> AIErr {
        Layer& target = host.layer(layer);
        // A locked or hidden layer is left as it is and the call still succeeds, so the caller
        // cannot tell from the result that nothing was selected.
        if (!target.editable || !target.visible) return kAINoErr;
        // Sets the flag on top-level objects only. The children's own flags stay unchanged, so
        // clearing a container's flag alone would bring back whatever they held before.
        for (Art& art : target.art) art.selected = true;
        return kAINoErr;
    });
}

// Unlike selectArtOnLayer, this also works on locked and hidden layers.
AIErr deselectArtOnLayer(AILayerHandle layer) {
    return serve(kAILayerSuite, "DeselectArtOnLayer", [&](Host::State& host) -> AIErr {
        deselect(host.layer(layer).art);
        return kAINoErr;
    });
}

// --- Matching Art and MdMemory Suites ---------------------------------------------------------

// Every selected object at every level, as the host lists them: depth first in paint order
// (bottom first), each container just before its contents. Everything inside a selected container
// is selected with it, whatever its own flag says.
void listSelected(Host::State& host, std::vector<Art>& list, bool inSelectedContainer,
                  std::vector<AIArtHandle>& selected) {
    for (Art& art : list) {
        // The state is passed down, not written to the children. A selected group with two
        // unflagged paths yields three handles, while an unselected group with one flagged path
        // yields only that path.
        const bool isSelected = inSelectedContainer || art.selected;
        if (isSelected) selected.push_back(host.handleOf(art));
        listSelected(host, art.children, isSelected, selected);
    }
}

AIErr getSelectedArt(AIArtHandle*** matches, int32_t* count) {
    return serve(kAIMatchingArtSuite, "GetSelectedArt", outs(matches, count),
                 [&](Host::State& host) -> AIErr {
                     // Both results are set before the search, so an empty selection succeeds with
                     // a null array and a count of 0, and the caller has nothing to dispose of.
                     out(matches) = nullptr;
                     out(count) = 0;
                     std::vector<AIArtHandle> selected;
                     std::vector<Layer>& layers = host.doc().layers;
                     // Bottom layer first.
                     for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
                         listSelected(host, layer->art, false, selected);
                     }
                     if (selected.empty()) return kAINoErr;
                     // The host's collection holds the array, so the handles stay readable after
                     // this call returns.
                     ArtArray* array = host.artArrays.make();
                     array->items = std::move(selected);
                     // Taken only after the vector is in its final place, since it points into
                     // that vector's storage. The caller receives the address of this field, which
                     // gives the double indirection of a handle, and disposeHandle later
                     // recognises the array by that same address.
                     array->first = array->items.data();
                     *matches = &array->first;
                     *count = static_cast<int32_t>(array->items.size());
                     return kAINoErr;
                 });
}

AIErr deselectAll() {
    return serve(kAIMatchingArtSuite, "DeselectAll", [&](Host::State& host) -> AIErr {
        // Clears art on every layer, locked and hidden ones included, but leaves the layers list's
        // own selection as it was.
        for (Layer& layer : host.doc().layers) deselect(layer.art);
        return kAINoErr;
    });
}

AIErr disposeHandle(AIMdMemoryHandle handle) {
    return serve(kAIMdMemorySuite, "MdMemoryDisposeHandle", [&](Host::State& host) -> AIErr {
        host.refusePoison(handle, "art array");
        for (const auto& array : host.artArrays) {
            // Compares addresses only and never reads through the caller's pointer, so an unknown
            // value can be refused without touching the memory it names.
            if (handle == &array->first) {
                // Leaves the loop at once, because going on would step through a collection that
                // take may just have changed.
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
    // Reached only if kind holds a value outside the four cases above.
    return kAIUnknownArt;
}

AIErr getArtType(AIArtHandle art, int16_t* type) {
    return serve(kAIArtSuite, "GetArtType", outs(type), [&](Host::State& host) -> AIErr {
        // A layer's group has no Art record of its own, so it is recognised first and only other
        // handles go on to the art lookup.
        out(type);
        *type = host.layerOfGroup(art) ? int16_t{kAIGroupArt} : typeOf(host.art(art).art());
        return kAINoErr;
    });
}

AIErr getArtBounds(AIArtHandle art, AIRealRect* bounds) {
    return serve(kAIArtSuite, "GetArtBounds", outs(bounds), [&](Host::State& host) -> AIErr {
        out(bounds);
        // Starts empty, not as a zero rectangle, which would wrongly stretch the result to the
        // origin.
        std::optional<Bounds> box;
        if (Layer* layer = host.layerOfGroup(art)) {
            for (const Art& each : layer->art) box = unite(box, artBounds(each));
        } else {
            box = artBounds(host.art(art).art());
        }
        // A layer with no objects never gives the box a value, so asking for its bounds is
        // refused.
        require(box.has_value(), "art without extent");
        *bounds = {box->left, box->top, box->right, box->bottom};
        return kAINoErr;
    });
}

// A container goes with everything it holds; every handle of them is retired.
AIErr disposeArt(AIArtHandle art) {
    return serve(kAIArtSuite, "DisposeArt", [&](Host::State& host) -> AIErr {
        // The group is only another view of its layer, with no Art record to dispose of;
        // deleteLayer is the call that removes a layer.
        require(host.layerOfGroup(art) == nullptr, "a layer's group art cannot be disposed of");
        host.dispose(host.art(art));
        return kAINoErr;
    });
}

// The group art that holds a layer's objects: its handle is the layer's id.
AIArtHandle groupArtOf(Host::State& host, Layer& layer) {
    // The same handle value serves as both layer and art, which is why the art calls ask
    // layerOfGroup before treating a handle as ordinary art.
    return reinterpret_cast<AIArtHandle>(host.handleOf(layer));
}

AIErr getFirstArtOfLayer(AILayerHandle layer, AIArtHandle* art) {
    return serve(kAIArtSuite, "GetFirstArtOfLayer", outs(art), [&](Host::State& host) -> AIErr {
        // A null layer means the current one.
        Layer& target = layer ? host.layer(layer) : host.currentLayer();
        out(art) = groupArtOf(host, target);
        return kAINoErr;
    });
}

// A layer's group art has no parent.
AIErr getArtParent(AIArtHandle art, AIArtHandle* parent) {
    return serve(kAIArtSuite, "GetArtParent", outs(parent), [&](Host::State& host) -> AIErr {
        out(parent) = nullptr;
        if (host.layerOfGroup(art)) return kAINoErr;
        // A missing parent record means the object lies directly on its layer, so the layer's
        // group is returned instead. Climbing from a path inside a group gives the group, then the
        // layer's group, then null.
        ArtPlace place = host.art(art);
        *parent = place.parent ? host.handleOf(*place.parent) : groupArtOf(host, *place.layer);
        return kAINoErr;
    });
}

AIErr getArtFirstChild(AIArtHandle art, AIArtHandle* child) {
    return serve(kAIArtSuite, "GetArtFirstChild", outs(child), [&](Host::State& host) -> AIErr {
        out(child) = nullptr;
        Layer* layer = host.layerOfGroup(art);
        // Bound by reference, so neither kind of container has its list copied. An object without
        // children gives a null handle and success.
        std::vector<Art>& children = layer ? layer->art : host.art(art).art().children;
        if (!children.empty()) *child = host.handleOf(children.front());
        return kAINoErr;
    });
}

AIErr getArtSibling(AIArtHandle art, AIArtHandle* sibling) {
    return serve(kAIArtSuite, "GetArtSibling", outs(sibling), [&](Host::State& host) -> AIErr {
        out(sibling) = nullptr;
        if (host.layerOfGroup(art)) return kAINoErr;  // layers' groups are not siblings here
        ArtPlace place = host.art(art);
        // Adding to the index avoids subtracting from an unsigned size. Of three siblings, index 1
        // leads to index 2, and index 2 gives null, which ends a walk begun with getArtFirstChild.
        if (place.index + 1 < place.siblings->size()) {
            *sibling = host.handleOf((*place.siblings)[place.index + 1]);
        }
        return kAINoErr;
    });
}

}  // namespace

SuiteTable documentSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    // The two versions need separate layouts because the same function sits in slot 10 for version
    // 16 and slot 11 otherwise.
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
        table.InsertLayer = insertLayer;
        table.DeleteLayer = deleteLayer;
        table.GetLayerTitle = getLayerTitle;
        table.SetLayerTitle = setLayerTitle;
        // The flag calls need small wrappers, since a table slot has no room for the call name and
        // the member to use. They capture nothing, so each converts to a plain function pointer.
        table.GetLayerVisible = [](AILayerHandle layer, AIBoolean* on) {
            return getLayerFlag("GetLayerVisible", layer, &Layer::visible, on);
        };
        table.SetLayerVisible = [](AILayerHandle layer, AIBoolean on) {
            return setLayerFlag("SetLayerVisible", layer, &Layer::visible, on);
        };
        table.GetLayerEditable = [](AILayerHandle layer, AIBoolean* on) {
            return getLayerFlag("GetLayerEditable", layer, &Layer::editable, on);
        };
        table.SetLayerEditable = [](AILayerHandle layer, AIBoolean on) {
            return setLayerFlag("SetLayerEditable", layer, &Layer::editable, on);
        };
        table.GetLayerPrinted = [](AILayerHandle layer, AIBoolean* on) {
            return getLayerFlag("GetLayerPrinted", layer, &Layer::printable, on);
        };
        table.SetLayerPrinted = [](AILayerHandle layer, AIBoolean on) {
            return setLayerFlag("SetLayerPrinted", layer, &Layer::printable, on);
        };
        table.GetLayerSelected = getLayerSelected;
        table.SetLayerSelected = setLayerSelected;
        table.GetLayerByTitle = getLayerByTitle;
        table.DeselectArtOnLayer = deselectArtOnLayer;
        table.SelectArtOnLayer = selectArtOnLayer;
    });
}

SuiteTable matchingArtSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIMatchingArtSuite>(suite, [](AIMatchingArtSuite& table) {
        table.GetSelectedArt = getSelectedArt;
        table.DeselectAll = deselectAll;
    });
}

SuiteTable mdMemorySuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    // The function installed here accepts only arrays made by getSelectedArt, so the two suites
    // have to share one Host::State.
    return builder.build<AIMdMemorySuite>(
        suite, [](AIMdMemorySuite& table) { table.MdMemoryDisposeHandle = disposeHandle; });
}

// Versions 19, 20 and 21 share every position the plug-in calls.
SuiteTable artSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIArtSuite>(suite, [](AIArtSuite& table) {
        table.DisposeArt = disposeArt;
        table.GetFirstArtOfLayer = getFirstArtOfLayer;
        table.GetArtType = getArtType;
        table.GetArtParent = getArtParent;
        table.GetArtFirstChild = getArtFirstChild;
        table.GetArtSibling = getArtSibling;
        table.GetArtBounds = getArtBounds;
    });
}

}  // namespace hostsim
