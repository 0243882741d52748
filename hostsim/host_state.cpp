#include "host_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

namespace hostsim {
namespace {

Host::State* currentState = nullptr;

constexpr char kBasicSuite[] = "SP Basic Suite";

AIErr acquireSuite(const char* name, int32_t version, const void** suite) {
    try {
        Host::State& host = Host::State::current();
        if (host.faultMode.failsNow(kBasicSuite, "AcquireSuite")) return kInjectedFaultErr;
        return host.suites.acquire(name, version, suite);
    } catch (...) {
        return kAIBadParameterErr;
    }
}

AIErr releaseSuite(const char* name, int32_t version) {
    try {
        Host::State& host = Host::State::current();
        if (host.faultMode.failsNow(kBasicSuite, "ReleaseSuite")) return kInjectedFaultErr;
        return host.suites.release(name, version);
    } catch (...) {
        return kAIBadParameterErr;
    }
}

// Poison handles: this range is above every user-mode address of 64-bit Windows and above every
// handle id, so no real handle is ever in it. Each poison is a multiple of 16 apart.
constexpr uintptr_t kPoisonBase = 0xFA11'ED00'0000'0000ull;
constexpr uintptr_t kPoisonEnd = 0xFA11'ED01'0000'0000ull;
constexpr double kPoisonReal = std::numeric_limits<double>::quiet_NaN();

AILayerHandle layerHandle(uint32_t id) {
    return reinterpret_cast<AILayerHandle>(static_cast<uintptr_t>(id));
}
AIArtHandle artHandle(uint32_t id) {
    return reinterpret_cast<AIArtHandle>(static_cast<uintptr_t>(id));
}
uint32_t idOf(const void* handle) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

uint32_t highestId(const std::vector<Art>& list, uint32_t highest) {
    for (const Art& art : list) highest = std::max(highestId(art.children, art.id), highest);
    return highest;
}

// A retired id is never handed out again: it would make a stale handle valid.
void giveIds(std::vector<Art>& list, std::set<uint32_t>& seen, uint32_t& nextId) {
    for (Art& art : list) {
        if (art.id == 0 || !seen.insert(art.id).second) {
            art.id = nextId++;
            seen.insert(art.id);
        }
        giveIds(art.children, seen, nextId);
    }
}

// The fault for a handle that is not found: one that was retired, or one never handed out.
HostError unknownHandle(const std::set<uint32_t>& retired, uint32_t id, const char* what) {
    if (retired.count(id)) {
        return {kAIBadParameterErr, std::string(what) + " used after it was disposed of"};
    }
    return {kNoSuchObjectErr, std::string("unknown ") + what + " handle"};
}

}  // namespace

std::string Counters::faults() const {
    std::ostringstream text;
    for (const auto& [name, use] : suites) {
        if (use.acquires != use.releases) {
            text << name << ": acquired " << use.acquires << " times, released " << use.releases
                 << " times\n";
        }
    }
    for (const std::string& call : unimplementedCalls) text << "unimplemented: " << call << "\n";
    for (const std::string& call : unacquiredCalls) text << "suite not acquired: " << call << "\n";
    for (const std::string& call : badCalls) text << "bad call: " << call << "\n";
    for (const std::string& call : poisonedHandleUses)
        text << "handle used after a failed getter: " << call << "\n";
    const std::pair<const char*, int> live[] = {
        {"host strings not disposed of", liveStrings},
        {"art arrays not freed", liveArrays},
        {"text ranges not released", liveTextRanges},
        {"action parameter blocks not disposed of", liveParameterBlocks},
        {"app contexts not closed", openContexts},
    };
    for (const auto& [what, count] : live) {
        if (count != 0) text << count << " " << what << "\n";
    }
    return text.str();
}

// --- Fault mode ---------------------------------------------------------------------------------

void FaultMode::arm(int failingCall) {
    counting_ = true;
    failingCall_ = failingCall;
    points_.clear();
    injected_.reset();
}

bool FaultMode::failsNow(const char* suite, const char* call) {
    if (!counting_ || !inCommand()) return false;
    points_.push_back(std::string(suite) + " " + call);
    if (static_cast<int>(points_.size()) != failingCall_) return false;
    injected_ = points_.back();
    return true;
}

void* FaultMode::poison(const std::string& origin) {
    const uintptr_t value = kPoisonBase + (nextPoison_++ << 4);
    if (value >= kPoisonEnd) throw std::length_error("poison handles used up");
    origins_[value] = origin;
    return reinterpret_cast<void*>(value);
}

bool FaultMode::isPoison(const void* handle) const {
    const auto value = reinterpret_cast<uintptr_t>(handle);
    if (value >= kPoisonBase && value < kPoisonEnd) return true;
    return poisonArtFirst_ != nullptr && handle == &poisonArtFirst_;
}

void FaultMode::refuse(const void* handle, const char* what) const {
    if (!isPoison(handle)) return;
    auto origin = origins_.find(reinterpret_cast<uintptr_t>(handle));
    const std::string from = origin != origins_.end() ? origin->second : "call";
    throw PoisonedHandle{std::string(what) + " from the failed " + from};
}

// One array for every failed GetSelectedArt: its items are poison art handles.
AIArtHandle** FaultMode::poisonArtArray(const std::string& origin) {
    if (poisonArt_.empty()) {
        for (int32_t i = 0; i < kPoisonInt32; ++i)
            poisonArt_.push_back(static_cast<AIArtHandle>(poison(origin)));
        poisonArtFirst_ = poisonArt_.data();
        origins_[reinterpret_cast<uintptr_t>(&poisonArtFirst_)] = origin;
    }
    return &poisonArtFirst_;
}

void poisonOut(Host::State& host, const std::string& origin, AIArtHandle*** array) {
    if (array) *array = host.faultMode.poisonArtArray(origin);
}

void poisonOut(Host::State& host, const std::string& origin, AIUnicodeStringHolder* holder) {
    if (holder) holder->object = static_cast<AIUnicodeStringObject*>(host.faultMode.poison(origin));
}

void poisonOut(Host::State&, const std::string&, int16_t* value) {
    if (value) *value = kPoisonInt16;
}
void poisonOut(Host::State&, const std::string&, int32_t* value) {
    if (value) *value = kPoisonInt32;
}
void poisonOut(Host::State&, const std::string&, uint32_t* value) {
    if (value) *value = kPoisonId;
}

void poisonOut(Host::State&, const std::string&, AIRealRect* rect) {
    if (rect) *rect = {kPoisonReal, kPoisonReal, kPoisonReal, kPoisonReal};
}

void poisonOut(Host::State&, const std::string&, AIRealBezier* bezier) {
    const AIRealPoint p{kPoisonReal, kPoisonReal};
    if (bezier) *bezier = {p, p, p, p};
}

void poisonOut(Host::State&, const std::string&, AIDocumentSetup* setup) {
    if (!setup) return;
    std::memset(setup, 0x5A, sizeof *setup);
    setup->width = kPoisonReal;
    setup->height = kPoisonReal;
}

void poisonOut(Host::State&, const std::string&, SegmentsOut out) {
    if (!out.segments) return;
    const AIRealPoint p{kPoisonReal, kPoisonReal};
    for (int16_t i = 0; i < out.count; ++i) out.segments[i] = {p, p, p, kPoisonInt32};
}

Host::State::State(int year_)
    : year(year_), suites(year_, counters), basic{acquireSuite, releaseSuite} {
    if (currentState) throw std::logic_error("only one Host may live at a time");
    currentState = this;
    foreignMenuItem.item = {"(not the plug-in's)", "", "", false};
    registerPanelWindowClass();
    installSaveDialogHook(dialogs);
}

Host::State::~State() {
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

AIErr failedCall(Host::State& host, const char* suite, const char* call) noexcept {
    const std::string where = std::string(suite) + " " + call + ": ";
    try {
        throw;
    } catch (const HostError& error) {
        if (!error.fault.empty()) host.badCall(where + error.fault);
        return error.code;
    } catch (const PoisonedHandle& poisoned) {
        host.counters.poisonedHandleUses.push_back(where + poisoned.what);
        return kAIBadParameterErr;
    } catch (const std::exception& error) {
        host.badCall(where + error.what());
    } catch (...) {
        host.badCall(where + "unknown failure");
    }
    return kAIBadParameterErr;
}

AIErr Host::State::unimplementedCall(size_t stub) {
    counters.unimplementedCalls.push_back(suites.stubLabel(stub));
    return kAIUnimplementedErr;
}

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
    globals = static_cast<SPMessageData*>(message)->globals;
    return result;
}

Document& Host::State::doc() {
    if (!document) throw HostError{kAINoDocumentErr, ""};
    if (placesStale) {
        assignIds();
        places.clear();
        for (Layer& layer : document->layers) indexArt(layer.art, layer.id, true);
        placesStale = false;
    }
    return *document;
}

// Every layer and object gets a unique id; ids that came with the document (from another host,
// or copied art) never collide with the ones handed out later.
void Host::State::assignIds() {
    uint32_t highest = 0;
    for (const Layer& layer : document->layers)
        highest = std::max(highest, highestId(layer.art, layer.id));
    nextId = std::max(nextId, highest + 1);
    std::set<uint32_t> seen = retiredIds;
    for (Layer& layer : document->layers) {
        if (layer.id == 0 || !seen.insert(layer.id).second) {
            layer.id = nextId++;
            seen.insert(layer.id);
        }
    }
    for (Layer& layer : document->layers) giveIds(layer.art, seen, nextId);
}

void Host::State::indexArt(std::vector<Art>& list, uint32_t container, bool onLayer) {
    for (size_t i = 0; i < list.size(); ++i) {
        places[list[i].id] = {container, onLayer, i};
        indexArt(list[i].children, list[i].id, false);
    }
}

Layer* Host::State::layerById(uint32_t id) {
    if (!document) return nullptr;
    for (Layer& layer : document->layers) {
        if (layer.id == id) return &layer;
    }
    return nullptr;
}

std::optional<ArtPlace> Host::State::placeOf(uint32_t id) {
    auto found = places.find(id);
    if (found == places.end()) return std::nullopt;
    const ArtSlot slot = found->second;
    ArtPlace place;
    if (slot.onLayer) {
        place.layer = layerById(slot.container);
        if (!place.layer) return std::nullopt;
        place.siblings = &place.layer->art;
    } else {
        std::optional<ArtPlace> parent = placeOf(slot.container);
        if (!parent) return std::nullopt;
        place.layer = parent->layer;
        place.parent = &parent->art();
        place.siblings = &place.parent->children;
    }
    if (slot.index >= place.siblings->size() || (*place.siblings)[slot.index].id != id) {
        return std::nullopt;
    }
    place.index = slot.index;
    return place;
}

// A layer or object put into the document through a reference to it after the last doc() may
// have no id yet, or share one with the original it was copied from: doc() gives it its own.
AILayerHandle Host::State::handleOf(Layer& layer) {
    if (layer.id == 0 || layerById(layer.id) != &layer) {
        documentChanged();
        doc();
    }
    return layerHandle(layer.id);
}
AIArtHandle Host::State::handleOf(Art& art) {
    std::optional<ArtPlace> place = placeOf(art.id);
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
    throw unknownHandle(retiredIds, idOf(handle), "layer");
}

Layer& Host::State::layer(AILayerHandle handle) {
    return doc().layers[static_cast<size_t>(layerIndex(handle))];
}

Layer& Host::State::currentLayer() {
    Document& d = doc();
    if (d.currentLayer < 0 || d.currentLayer >= static_cast<int>(d.layers.size())) {
        throw HostError{kNoSuchObjectErr, ""};
    }
    return d.layers[static_cast<size_t>(d.currentLayer)];
}

ArtPlace Host::State::art(AIArtHandle handle) {
    refusePoison(handle, "art handle");
    doc();
    const uint32_t id = idOf(handle);
    std::optional<ArtPlace> place = placeOf(id);
    if (!place && places.count(id)) {
        // Indexed but not where the index says: the document was changed through a reference.
        documentChanged();
        doc();
        place = placeOf(id);
    }
    if (!place) throw unknownHandle(retiredIds, id, "art");
    return *place;
}

Layer* Host::State::layerOfGroup(AIArtHandle handle) {
    refusePoison(handle, "art handle");
    for (Layer& layer : doc().layers) {
        if (layer.id == idOf(handle)) return &layer;
    }
    return nullptr;
}

void Host::State::retire(const Layer& layer) {
    retiredIds.insert(layer.id);  // its group art's handle too
    selectedLayers.erase(layer.id);
    for (const Art& art : layer.art) retire(art);
}

void Host::State::retire(const Art& art) {
    retiredIds.insert(art.id);
    places.erase(art.id);
    for (const Art& child : art.children) retire(child);
}

void Host::State::dispose(const ArtPlace& place) {
    retire(place.art());
    std::vector<Art>& siblings = *place.siblings;
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(place.index));
    // The later siblings move down one; what they hold names them, so it keeps its slots.
    for (size_t i = place.index; i < siblings.size(); ++i) {
        auto slot = places.find(siblings[i].id);
        if (slot == places.end()) {
            documentChanged();
            return;
        }
        slot->second.index = i;
    }
}

const std::u16string& Host::State::readString(const AIUnicodeStringHolder* holder) {
    if (!holder) throw HostError{kAIBadParameterErr, "null string holder"};
    if (!holder->object) throw HostError{kAIBadParameterErr, "read through an empty string holder"};
    refusePoison(holder->object, "string");
    return strings.live(holder->object).units;
}

void Host::State::fillString(AIUnicodeStringHolder* holder, std::u16string units) {
    if (!holder) throw HostError{kAIBadParameterErr, "null string holder"};
    refusePoison(holder->object, "string holder");
    if (holder->object) {
        throw HostError{kAIBadParameterErr,
                        "string holder filled again without a Destroy (it is not empty)"};
    }
    holder->object = strings.make(std::move(units));
}

AIUnicodeStringObject* HostStrings::make(std::u16string units) {
    auto object = std::make_unique<AIUnicodeStringObject>(AIUnicodeStringObject{std::move(units)});
    AIUnicodeStringObject* address = object.get();
    live_.emplace(address, std::move(object));
    return address;
}

AIUnicodeStringObject& HostStrings::live(const AIUnicodeStringObject* object) const {
    auto found = live_.find(object);
    if (found != live_.end()) return *found->second;
    if (destroyed_.count(object)) {
        throw HostError{kAIBadParameterErr, "a string used after it was destroyed"};
    }
    throw HostError{kAIBadParameterErr, "a string object the host never made"};
}

void HostStrings::destroy(const AIUnicodeStringObject* object) {
    auto found = live_.find(object);
    if (found == live_.end()) {
        throw HostError{kAIBadParameterErr, destroyed_.count(object)
                                                ? "a string destroyed twice"
                                                : "Destroy of a string object the host never made"};
    }
    found->second->units = std::u16string();  // only the address is kept
    destroyed_.insert(live_.extract(found));
}

AIPanel& Host::State::panel(AIPanelRef handle) {
    refusePoison(handle, "panel");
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

Art& Host::State::addArtOnTop(Art art) {
    Layer& layer = currentLayer();
    if (!layer.editable || !layer.visible) {
        throw HostError{kAIBadParameterErr, ""};
    }
    art.selected = false;
    art.id = nextId++;
    layer.art.push_back(std::move(art));
    if (layer.art.back().children.empty()) {
        places[layer.art.back().id] = {layer.id, true, layer.art.size() - 1};
    } else {
        documentChanged();  // its contents get their handles
    }
    return layer.art.back();
}

}  // namespace hostsim
