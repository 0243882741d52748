// The handles of the document's layers and art: a handle is the object's id, and the index keeps
// where each object sits, so that a handle finds its object without a walk of the document and a
// handle of an object that went away is told apart from one never handed out.
#ifndef TARNIS_HOSTSIM_ART_INDEX_H
#define TARNIS_HOSTSIM_ART_INDEX_H

#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "document.h"
#include "host_error.h"

namespace hostsim {

// Where a piece of art sits: its list and index, so that it can be removed or replaced.
struct ArtPlace {
    Layer* layer = nullptr;
    std::vector<Art>* siblings = nullptr;  // the layer's art or a parent's children
    size_t index = 0;
    Art* parent = nullptr;  // null for top-level art
    Art& art() const { return (*siblings)[index]; }
};

// The layer with that id, or null.
Layer* layerById(std::vector<Layer>& layers, uint32_t id);

class ArtIndex {
public:
    // The layers were changed other than through the calls below (a reference to them handed
    // out, art rebuilt in place): the next refresh() gives new objects their ids and finds every
    // object's place again.
    void markStale() { stale_ = true; }
    // Gives every layer and object without an id its own, and indexes the art, when stale.
    void refresh(std::vector<Layer>& layers);
    // The place the index gives for an id, checked against the object found there: empty when
    // the id is not indexed or the layers no longer have that object there.
    std::optional<ArtPlace> find(std::vector<Layer>& layers, uint32_t id) const;
    bool indexed(uint32_t id) const { return places_.count(id) != 0; }
    uint32_t newId() { return nextId_++; }
    // New art put on top of a layer's art, given its id by newId().
    void addedOnTop(const Layer& layer);
    // Every id of a layer or object that goes away, with everything inside it, is never handed
    // out again: a later use of its handle is a fault of its own.
    void retire(const Layer& layer);
    void retire(const Art& art);
    // Takes the art out of its list and retires its ids.
    void erase(const ArtPlace& place);
    // The fault for a handle not found: one that was retired, or one never handed out.
    HostError unknown(uint32_t id, const char* what) const;

private:
    // Where an object sits: at `index` in the art of the layer whose id is `container`, or in
    // the children of the object whose id it is. Nested objects name their parent, not a path,
    // so that removing an object moves only its later siblings.
    struct ArtSlot {
        uint32_t container = 0;
        bool onLayer = false;
        size_t index = 0;
    };

    void assignIds(std::vector<Layer>& layers);
    void indexArt(std::vector<Art>& list, uint32_t container, bool onLayer);

    // Every object of the layers by its id. Kept up to date by the calls that change the
    // layers' structure; anything else calls markStale().
    std::unordered_map<uint32_t, ArtSlot> places_;
    bool stale_ = true;
    uint32_t nextId_ = 1;
    std::set<uint32_t> retired_;  // ids of disposed art and deleted layers
};

}  // namespace hostsim

#endif
