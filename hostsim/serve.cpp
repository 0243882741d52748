/*
 * Sorts whatever a suite function threw into a host code, recording a fault where one is due.
 */
#include "serve.h"

#include <exception>

namespace hostsim {

AIErr failedCall(Host::State& host, const char* suite, const char* call) noexcept {
    const std::string where = std::string(suite) + " " + call + ": ";
    try {
        // Rethrows the exception being handled, so this may only be called from inside a catch
        // block.
        throw;
    } catch (const HostError& error) {
        // A HostError without fault text is an ordinary refusal: its code is answered and nothing
        // is counted.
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

}  // namespace hostsim
