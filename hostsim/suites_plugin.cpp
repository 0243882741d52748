// The plug-in's own registration with the host: the basic suite it acquires every other suite
// through, its name, notifiers, access lock, app contexts.
#include <cstddef>

#include "serve.h"

namespace hostsim {
namespace {

// Implements the calls a plug-in makes to take suites and register itself, and puts them into the
// function tables it is given. Acquire and release consult the host state directly and turn
// exceptions into error codes themselves. The other calls pass their suite, their name and a
// lambda to serve, which supplies the host state the lambda works on. Those that take a plug-in
// reference first check it against the host's one plug-in.
constexpr char kBasicSuite[] = "SP Basic Suite";

// The fault mode is asked before the registry, so an injected failure acquires nothing. Whatever
// is thrown, even while finding the current state, becomes kAIBadParameterErr, because an
// exception must not leave through the plug-in's function pointer.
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

// The plug-in calls by slot, so a member missing ahead of these would make it call the wrong
// function. With 8-byte pointers SetPluginName sits at byte 23 * 8 = 184.
static_assert(offsetof(SPPluginsSuite, SetPluginName) == 23 * sizeof(AnyProc));
static_assert(offsetof(AIContextSuite, PopAppContext) == 2 * sizeof(AnyProc));

AIErr setPluginName(SPPluginRef plugin, const char* name) {
    return serve(kSPPluginsSuite, "SetPluginName", [&](Host::State& host) -> AIErr {
        require(plugin == &host.plugin, "not the plug-in's reference");
        require(name != nullptr, "null name");
        host.plugin.name = name;
        return kAINoErr;
    });
}

AIErr addNotifier(SPPluginRef plugin, const char* name, const char* type,
                  AINotifierHandle* notifier) {
    return serve(kAINotifierSuite, "AddNotifier", outs(notifier), [&](Host::State& host) -> AIErr {
        require(plugin == &host.plugin, "not the plug-in's reference");
        require(name && type, "null name or type");
        AINotifierHandle made = host.notifiers.make(AINotifier{{name, type}});
        // The notifier is made even when the caller passes null and so does not learn its handle.
        if (notifier) *notifier = made;
        return kAINoErr;
    });
}

AIErr acquirePlugin(SPPluginRef plugin, SPAccessRef* access) {
    return serve(kSPAccessSuite, "AcquirePlugin", outs(access), [&](Host::State& host) -> AIErr {
        require(plugin == &host.plugin, "not the plug-in's reference");
        // Each acquisition hands out the same record; only the count grows, so two calls give
        // equal references and add 2.
        out(access) = &host.accessRecord;
        ++host.accessReferences;
        return kAINoErr;
    });
}

AIErr pushAppContext(SPPluginRef plugin, AIAppContextHandle* context) {
    return serve(kAIContextSuite, "PushAppContext", outs(context), [&](Host::State& host) -> AIErr {
        require(plugin == &host.plugin, "not the plug-in's reference");
        out(context) = host.contexts.make();
        return kAINoErr;
    });
}

AIErr popAppContext(AIAppContextHandle context) {
    return serve(kAIContextSuite, "PopAppContext", [&](Host::State& host) -> AIErr {
        // Checked before the lookup, so that a poisoned handle is told apart from one that is
        // merely unknown.
        host.refusePoison(context, "app context");
        require(host.contexts.take(context) != nullptr, "unknown app context");
        return kAINoErr;
    });
}

}  // namespace

SPBasicSuite basicSuiteFunctions() {
    return {acquireSuite, releaseSuite};
}

// The lambda sets just the slot served here; what the remaining slots hold is up to the builder.
SuiteTable pluginsSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<SPPluginsSuite>(
        suite, [](SPPluginsSuite& table) { table.SetPluginName = setPluginName; });
}

SuiteTable notifierSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AINotifierSuite>(
        suite, [](AINotifierSuite& table) { table.AddNotifier = addNotifier; });
}

SuiteTable accessSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<SPAccessSuite>(
        suite, [](SPAccessSuite& table) { table.AcquirePlugin = acquirePlugin; });
}

SuiteTable contextSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIContextSuite>(suite, [](AIContextSuite& table) {
        table.PushAppContext = pushAppContext;
        table.PopAppContext = popAppContext;
    });
}

}  // namespace hostsim
