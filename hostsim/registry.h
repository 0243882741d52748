// Host objects handed to the plug-in as opaque handles: the host owns them, the handle is their
// address, and a handle is looked up before it is used, so a stale or foreign one is caught instead
// of followed.
#ifndef TARNIS_HOSTSIM_REGISTRY_H
#define TARNIS_HOSTSIM_REGISTRY_H

#include <algorithm>
#include <memory>
#include <vector>

namespace hostsim {

template <typename T>
class Registry {
public:
    template <typename... Args>
    T* make(Args&&... args) {
        items_.push_back(std::make_unique<T>(std::forward<Args>(args)...));
        return items_.back().get();
    }
    // The object behind a handle, or null when the handle is not one of ours (any more).
    T* find(const void* handle) const {
        auto it = position(handle);
        return it == items_.end() ? nullptr : it->get();
    }
    // Hands the object back to the caller, who lets it die; empty for an unknown handle.
    std::unique_ptr<T> take(const void* handle) {
        auto it = items_.begin() + (position(handle) - items_.cbegin());
        if (it == items_.end()) return nullptr;
        std::unique_ptr<T> item = std::move(*it);
        items_.erase(it);
        return item;
    }
    int size() const { return static_cast<int>(items_.size()); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    void clear() { items_.clear(); }

private:
    typename std::vector<std::unique_ptr<T>>::const_iterator position(const void* handle) const {
        return std::find_if(items_.begin(), items_.end(), [handle](const std::unique_ptr<T>& item) {
            return item.get() == handle;
        });
    }

    std::vector<std::unique_ptr<T>> items_;
};

}  // namespace hostsim

#endif
