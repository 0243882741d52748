/*
 * Finds art by id without searching the tree. A map keeps, for each id, its container's id and its
 * position there; find turns these into pointers afresh on each call, since a growing vector moves
 * its elements. Edits patch the map or mark it stale, and refresh then renews ids and map
 * together. As find doesn't refresh by itself, refresh has to come first after such an edit.
 * Retired ids stay in a set, which bars their reuse and tells a disposed handle from an unknown
 * one.
 */
#include "art_index.h"

#include <algorithm>
#include <string>

#include "host.h"

namespace hostsim {
namespace {

uint32_t highestId(const std::vector<Art>& list, uint32_t highest) {
    for (const Art& art : list) highest = std::max(highestId(art.children, art.id), highest);
    return highest;
}

// A retired id is never handed out again: it would make a stale handle valid.
void giveIds(std::vector<Art>& list, std::set<uint32_t>& seen, uint32_t& nextId) {
    for (Art& art : list) {
        // The first holder in document order keeps a shared id: with ids 3 and 3 and nextId at 4,
        // the second becomes 4.
        if (art.id == 0 || !seen.insert(art.id).second) {
            art.id = nextId++;
            seen.insert(art.id);
        }
        giveIds(art.children, seen, nextId);
    }
}

}  // namespace

Layer* layerById(std::vector<Layer>& layers, uint32_t id) {
    for (Layer& layer : layers) {
        if (layer.id == id) return &layer;
    }
    return nullptr;
}

void ArtIndex::refresh(std::vector<Layer>& layers) {
    if (!stale_) return;
    // Ids must be unique before indexing, because the map is keyed by them.
    assignIds(layers);
    places_.clear();
    for (Layer& layer : layers) indexArt(layer.art, layer.id, true);
    stale_ = false;
}

// Every layer and object gets a unique id; ids that came with the document (from another host,
// or copied art) never collide with the ones handed out later.
void ArtIndex::assignIds(std::vector<Layer>& layers) {
    uint32_t highest = 0;
    for (const Layer& layer : layers) highest = std::max(highest, highestId(layer.art, layer.id));
    nextId_ = std::max(nextId_, highest + 1);
    std::set<uint32_t> seen = retired_;
    // Layers claim their ids before any art does, so art that shares an id with a layer is
    // renumbered, not the layer.
    for (Layer& layer : layers) {
        if (layer.id == 0 || !seen.insert(layer.id).second) {
            layer.id = nextId_++;
            seen.insert(layer.id);
        }
    }
    for (Layer& layer : layers) giveIds(layer.art, seen, nextId_);
}

void ArtIndex::indexArt(std::vector<Art>& list, uint32_t container, bool onLayer) {
    for (size_t i = 0; i < list.size(); ++i) {
        places_[list[i].id] = {container, onLayer, i};
        indexArt(list[i].children, list[i].id, false);
    }
}

std::optional<ArtPlace> ArtIndex::find(std::vector<Layer>& layers, uint32_t id) const {
    auto found = places_.find(id);
    if (found == places_.end()) return std::nullopt;
    const ArtSlot slot = found->second;
    ArtPlace place;
    if (slot.onLayer) {
        place.layer = layerById(layers, slot.container);
        if (!place.layer) return std::nullopt;
        place.siblings = &place.layer->art;
    } else {
        // The recursion climbs to the layer, then resolves pointers on the way back down, so the
        // cost grows with nesting depth.
        std::optional<ArtPlace> parent = find(layers, slot.container);
        if (!parent) return std::nullopt;
        place.layer = parent->layer;
        place.parent = &parent->art();
        place.siblings = &place.parent->children;
    }
    // A slot that no longer matches the tree yields nothing instead of a different object.
    if (slot.index >= place.siblings->size() || (*place.siblings)[slot.index].id != id) {
        return std::nullopt;
    }
    place.index = slot.index;
    return place;
}

void ArtIndex::addedOnTop(const Layer& layer) {
    // The new art must already be last in the layer's list and have its id.
    if (layer.art.back().children.empty()) {
        places_[layer.art.back().id] = {layer.id, true, layer.art.size() - 1};
    } else {
        markStale();  // its contents get their ids
    }
}

void ArtIndex::retire(const Layer& layer) {
    retired_.insert(layer.id);  // its group art's handle too
    for (const Art& art : layer.art) retire(art);
}

void ArtIndex::retire(const Art& art) {
    retired_.insert(art.id);
    places_.erase(art.id);
    for (const Art& child : art.children) retire(child);
}

void ArtIndex::erase(const ArtPlace& place) {
    // Retiring comes first, as it reads the art that the erase destroys.
    retire(place.art());
    std::vector<Art>& siblings = *place.siblings;
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(place.index));
    // The later siblings move down one; what they hold names them, so it keeps its slots.
    for (size_t i = place.index; i < siblings.size(); ++i) {
        auto slot = places_.find(siblings[i].id);
        if (slot == places_.end()) {
            markStale();
            return;
        }
        slot->second.index = i;
    }
}

HostError ArtIndex::unknown(uint32_t id, const char* what) const {
    if (retired_.count(id)) {
        return {kAIBadParameterErr, std::string(what) + " used after it was disposed of"};
    }
    return {kNoSuchObjectErr, std::string("unknown ") + what + " handle"};
}

}  // namespace hostsim
