/*
 * Carries each string object through two maps keyed by its address: make() enters it in the live
 * map, destroy() moves it to the destroyed one. Which map knows an address decides whether live()
 * and destroy() report a stale string or one never made. read() and fill() work on a holder
 * instead and pass its pointer to the fault mode first.
 */
#include "host_strings.h"

#include "host_error.h"

namespace hostsim {

AIUnicodeStringObject* HostStrings::make(std::u16string units) {
    auto object = std::make_unique<AIUnicodeStringObject>(AIUnicodeStringObject{std::move(units)});
    // Taken before the move, which leaves `object` null.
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
    // extract() moves the map node with its object still allocated, so no later make() can be
    // given the same address.
    destroyed_.insert(live_.extract(found));
}

const std::u16string& HostStrings::read(const AIUnicodeStringHolder* holder) const {
    if (!holder) throw HostError{kAIBadParameterErr, "null string holder"};
    if (!holder->object) throw HostError{kAIBadParameterErr, "read through an empty string holder"};
    faults_.refuse(holder->object, "string");
    return live(holder->object).units;
}

void HostStrings::fill(AIUnicodeStringHolder* holder, std::u16string units) {
    if (!holder) throw HostError{kAIBadParameterErr, "null string holder"};
    faults_.refuse(holder->object, "string holder");
    // destroy() sees the object and not its holder, so the holder's pointer must be nulled
    // separately before it can be filled again.
    if (holder->object) {
        throw HostError{kAIBadParameterErr,
                        "string holder filled again without a Destroy (it is not empty)"};
    }
    holder->object = make(std::move(units));
}

}  // namespace hostsim
