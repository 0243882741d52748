// How a suite function refuses a call: it throws a HostError, and serve() (serve.h) answers its
// code and counts its fault.
#ifndef TARNIS_HOSTSIM_HOST_ERROR_H
#define TARNIS_HOSTSIM_HOST_ERROR_H

#include <string>

#include "ai_host.h"

namespace hostsim {

// A call that cannot be served: its host code, and whether a correct plug-in could have made it
// (no document open) or not (a null out pointer, an unknown handle), in which case it is a fault.
struct HostError {
    AIErr code;
    std::string fault;  // empty when the call is not a fault
};

// The place an "out" argument points to; a null one is a fault.
template <typename T>
T& out(T* pointer) {
    if (!pointer) throw HostError{kAIBadParameterErr, "null out argument"};
    return *pointer;
}

inline void require(bool condition, const char* fault) {
    if (!condition) throw HostError{kAIBadParameterErr, fault};
}

}  // namespace hostsim

#endif
