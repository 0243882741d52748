/*
 * Keeps the one live simulator state and turns the handles a plug-in passes into the objects
 * behind them. Layer and art handles are ids cast to pointers and looked up through doc(), which
 * refreshes the art index first; panels and flyout menus are looked up by address. Code that
 * changes the document from outside calls documentChanged(), so that the next doc() sees it. A
 * lookup that fails throws a HostError, while sendMessage() carries control to the plug-in and
 * brings its globals back.
 */
#include "host_state.h"

#include <cstdlib>
#include <stdexcept>

namespace hostsim {
namespace {

Host::State* currentState = nullptr;

// The pointer value is the id itself, so id 3 becomes address 3. Such a handle must never be
// dereferenced, and id 0 would be the null handle.
AILayerHandle layerHandle(uint32_t id) {
    return reinterpret_cast<AILayerHandle>(static_cast<uintptr_t>(id));
}
AIArtHandle artHandle(uint32_t id) {
    return reinterpret_cast<AIArtHandle>(static_cast<uintptr_t>(id));
}
uint32_t idOf(const void* handle) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace

Host::State::State(int year_) : year(year_), suites(year_, counters), basic(basicSuiteFunctions()) {
    // Tested before currentState is set: a refused second Host leaves the first in place, because
    // the destructor does not run for an object whose constructor threw.
    if (currentState) throw std::logic_error("only one Host may live at a time");
    currentState = this;
    foreignMenuItem.item = {"(not the plug-in's)", "", "", false};
    registerPanelWindowClass();
    installSaveDialogHook(dialogs);
}

Host::State::~State() {
    // Panels go while the module is still loaded, since their callbacks point into its code.
    // currentState is cleared last, so a suite call made during the teardown still finds this
    // object.
    destroyAllPanels();
    dialogs.hook.reset();
    module.reset();
    currentState = nullptr;
}

Host::State& Host::State::current() {
    // A suite function called with no Host alive has nowhere to go.
    if (!currentState) std::abort();
    return *currentState;
}

AIErr Host::State::unimplementedCall(size_t stub) {
    counters.unimplementedCalls.push_back(suites.stubLabel(stub));
    return kAIUnimplementedErr;
}

// Only records the fault; the call itself goes on.
void Host::State::checkAcquired(const char* suite, const char* call) {
    if (suites.held(suite) <= 0)
        counters.unacquiredCalls.push_back(std::string(suite) + " " + call);
}

void Host::State::refreshLiveCounts() {
    counters.liveStrings = strings.liveCount();
    counters.liveArrays = artArrays.size();
    counters.liveTextRanges = textRanges.size();
    counters.liveParameterBlocks = parameterBlocks.size();
    counters.openContexts = contexts.size();
}

SPMessageData Host::State::header() {
    return {kSPValidSPMessageData, &plugin, globals, &basic};
}

AIErr Host::State::sendMessage(const char* caller, const char* selector, void* message) {
    if (!pluginMain) {
        badCall(std::string("message with no module loaded: ") + caller + " / " + selector);
        return kAIBadParameterErr;
    }
    AIErr result = pluginMain(caller, selector, message);
    // Read back whatever the result was, so a pointer set or cleared by a failing handler is kept
    // too.
    globals = static_cast<SPMessageData*>(message)->globals;
    return result;
}

Document& Host::State::doc() {
    // The empty text means no fault is counted: a correct plug-in may call with no document open.
    if (!document) throw HostError{kAINoDocumentErr, ""};
    artIndex.refresh(document->layers);
    return *document;
}

// A layer or object put into the document through a reference to it after the last doc() may
// have no id yet, or share one with the original it was copied from: it is given its own.
AILayerHandle Host::State::handleOf(Layer& layer) {
    Document& d = doc();
    // Addresses are compared because ids cannot tell a copy from its original: a copy that still
    // has id 5 finds the original, at another address, and the rebuild follows.
    if (layer.id == 0 || layerById(d.layers, layer.id) != &layer) {
        documentChanged();
        doc();
    }
    return layerHandle(layer.id);
}
AIArtHandle Host::State::handleOf(Art& art) {
    std::optional<ArtPlace> place = artIndex.find(doc().layers, art.id);
    if (art.id == 0 || !place || &place->art() != &art) {
        documentChanged();
        doc();
    }
    return artHandle(art.id);
}

int Host::State::layerIndex(AILayerHandle handle) {
    refusePoison(handle, "layer handle");
    std::vector<Layer>& layers = doc().layers;
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].id == idOf(handle)) return static_cast<int>(i);
    }
    throw artIndex.unknown(idOf(handle), "layer");
}

Layer& Host::State::layer(AILayerHandle handle) {
    return doc().layers[static_cast<size_t>(layerIndex(handle))];
}

Layer& Host::State::currentLayer() {
    Document& d = doc();
    // The index is stored separately from the layers and may not fit them: with two layers only 0
    // and 1 pass.
    if (d.currentLayer < 0 || d.currentLayer >= static_cast<int>(d.layers.size())) {
        throw HostError{kNoSuchObjectErr, ""};
    }
    return d.layers[static_cast<size_t>(d.currentLayer)];
}

ArtPlace Host::State::art(AIArtHandle handle) {
    refusePoison(handle, "art handle");
    const uint32_t id = idOf(handle);
    std::optional<ArtPlace> place = artIndex.find(doc().layers, id);
    if (!place && artIndex.indexed(id)) {
        // Indexed but not where the index says: the document was changed through a reference.
        documentChanged();
        place = artIndex.find(doc().layers, id);
    }
    // Reached after at most one rebuild. An id that was never indexed comes here directly, without
    // the cost of one.
    if (!place) throw artIndex.unknown(id, "art");
    return *place;
}

// A layer's group art shares the layer's id, so its art handle is looked up among the layers. Null
// means the handle is not a layer group, and is no error.
Layer* Host::State::layerOfGroup(AIArtHandle handle) {
    refusePoison(handle, "art handle");
    return layerById(doc().layers, idOf(handle));
}

void Host::State::retire(const Layer& layer) {
    artIndex.retire(layer);
    selectedLayers.erase(layer.id);
}

AIPanel& Host::State::panel(AIPanelRef handle) {
    refusePoison(handle, "panel");
    // The handle is looked up before it is read, so a stale address is refused and not followed.
    AIPanel* found = panels.find(handle);
    if (!found) throw HostError{kNoSuchObjectErr, "unknown panel"};
    return *found;
}

AIPanelFlyoutMenu& Host::State::flyout(AIPanelFlyoutMenuRef handle) {
    refusePoison(handle, "flyout menu");
    AIPanelFlyoutMenu* found = flyouts.find(handle);
    if (!found) throw HostError{kNoSuchObjectErr, "unknown flyout menu"};
    return *found;
}

AIPanel* Host::State::panelById(const std::u16string& id) {
    for (const auto& panel : panels) {
        if (panel->info.id == id) return panel.get();
    }
    return nullptr;
}

// Refuses before changing anything. The reference it returns holds only until the layer's art list
// changes again.
Art& Host::State::addArtOnTop(Art art) {
    Layer& layer = currentLayer();
    if (!layer.editable || !layer.visible) {
        throw HostError{kAIBadParameterErr, ""};
    }
    art.selected = false;
    // Replaces any id the object brought along, so art copied from another object gets a handle of
    // its own.
    art.id = newId();
    layer.art.push_back(std::move(art));
    artIndex.addedOnTop(layer);
    return layer.art.back();
}

}  // namespace hostsim
