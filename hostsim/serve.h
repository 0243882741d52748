// serve() around every suite function: the one place where a call is checked, counted, made to
// fail in fault mode, and where whatever it throws becomes a host code.
#ifndef TARNIS_HOSTSIM_SERVE_H
#define TARNIS_HOSTSIM_SERVE_H

#include <string>
#include <tuple>
#include <utility>

#include "fault_mode.h"
#include "host_error.h"
#include "host_state.h"

namespace hostsim {

// Counts the fault of the exception being handled, when it is one, and answers its host code.
AIErr failedCall(Host::State& host, const char* suite, const char* call) noexcept;

// The out-parameters of a getter, named to serve() so that a call made to fail fills them with
// poison.
template <typename... Out>
struct Outs {
    std::tuple<Out...> outs;
};
template <typename... Out>
Outs<Out...> outs(Out... out) {
    return {std::tuple<Out...>(out...)};
}

// Runs one suite function: counts a call made without the suite acquired, makes the call fail
// when fault mode says so (doing nothing, and filling its out-parameters with poison), and turns
// a HostError or any other exception into a code, so that nothing is thrown back into the
// plug-in. Every function served this way is a fault point.
template <typename... Out, typename Body>
AIErr serve(const char* suite, const char* call, Outs<Out...> outParameters, Body&& body) noexcept {
    Host::State& host = Host::State::current();
    try {
        host.checkAcquired(suite, call);
        if (host.faultMode.failsNow(suite, call)) {
            const std::string origin = std::string(suite) + " " + call;
            std::apply([&](auto... out) { (poisonOut(host.faultMode, origin, out), ...); },
                       outParameters.outs);
            return kInjectedFaultErr;
        }
        return body(host);
    } catch (...) {
        return failedCall(host, suite, call);
    }
}

// serve() for a function without out-parameters.
template <typename Body>
AIErr serve(const char* suite, const char* call, Body&& body) noexcept {
    return serve(suite, call, Outs<>{}, std::forward<Body>(body));
}

// serve() for a function that answers something other than a host code and has no way to say it
// failed (a length, nothing at all): it is no fault point. `failed` when the call fails.
template <typename Result, typename Body>
Result serveAs(const char* suite, const char* call, Result failed, Body&& body) noexcept {
    Host::State& host = Host::State::current();
    try {
        host.checkAcquired(suite, call);
        return body(host);
    } catch (...) {
        failedCall(host, suite, call);
        return failed;
    }
}

// serve() for a function of the text engine, which answers its own codes (0 success): a fault
// point that answers `failed` when made to fail.
template <typename Body>
int32_t serveOwnCode(const char* suite, const char* call, int32_t failed, Body&& body) noexcept {
    Host::State& host = Host::State::current();
    try {
        host.checkAcquired(suite, call);
        if (host.faultMode.failsNow(suite, call)) return failed;
        return body(host);
    } catch (...) {
        failedCall(host, suite, call);
        return failed;
    }
}

}  // namespace hostsim

#endif
