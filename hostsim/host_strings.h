// The host's string objects and the holders the plug-in keeps them in.
#ifndef TARNIS_HOSTSIM_HOST_STRINGS_H
#define TARNIS_HOSTSIM_HOST_STRINGS_H

#include <map>
#include <memory>
#include <string>

#include "fault_mode.h"
#include "handles.h"

namespace hostsim {

// A destroyed string keeps its address until the host goes, so that the address is never handed
// out again and a holder still pointing at it is told apart from one pointing at a live string.
class HostStrings {
public:
    // Poison strings that a failed getter left in a holder are refused through `faults`.
    explicit HostStrings(const FaultMode& faults) : faults_(faults) {}

    AIUnicodeStringObject* make(std::u16string units);
    // The live string at that address; a HostError fault for a destroyed or unknown one.
    AIUnicodeStringObject& live(const AIUnicodeStringObject* object) const;
    void destroy(const AIUnicodeStringObject* object);  // fails as live() does
    int liveCount() const { return static_cast<int>(live_.size()); }

    // The text of the live string in a holder; a fault for a null, empty or stale holder.
    const std::u16string& read(const AIUnicodeStringHolder* holder) const;
    // Puts a new string into an empty holder; a fault for a null or filled one.
    void fill(AIUnicodeStringHolder* holder, std::u16string units);

private:
    const FaultMode& faults_;
    std::map<const AIUnicodeStringObject*, std::unique_ptr<AIUnicodeStringObject>> live_;
    std::map<const AIUnicodeStringObject*, std::unique_ptr<AIUnicodeStringObject>> destroyed_;
};

}  // namespace hostsim

#endif
