/*
 * Keeps the host suites acquired from start-up until shutdown or unload, and turns a message's
 * caller and selector strings into a call of one operation. Start-up must take the suites first,
 * because naming the plug-in and adding the notifier go through the suite table. That notifier's
 * message later comes back through route and notification, which opens an app context and runs
 * postStartup before notify. The base notify and goMenuItem answer unhandled, so a derived class
 * overrides just what it serves.
 */
#include "plugin.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "surface_calls.h"

namespace tarnis {

namespace {

bool equals(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

}  // namespace

Plugin::Plugin(SPPluginRef pluginRef) : pluginRef_(pluginRef) {
    setName("Plugin");
}

Plugin::~Plugin() = default;

void Plugin::setName(const char* name) {
    std::snprintf(name_, sizeof name_, "%s", name);
}

AIErr Plugin::makeHolder() {
    suiteHolder_.reset(new (std::nothrow) SuiteTableHolder);
    if (!suiteHolder_) return kAIOutOfMemoryErr;
    const AIErr code = suiteHolder_->result();
    if (code != kAINoErr) {
        // The failed holder counted nothing, so dropping it releases nothing and leaves
        // suiteHolder_ null for a later reload to try again.
        suiteHolder_.reset();
        return code;
    }
    setSuiteHolderCount(1);
    return kAINoErr;
}

AIErr Plugin::startup(SPMessageData* message) {
    const AIErr held = makeHolder();
    if (held != kAINoErr) return held;

    host::plugins.setName(message->self, name_);
    char notifierName[256];
    std::snprintf(notifierName, sizeof notifierName, "%s App Started Notifier", name_);
    host::notifiers.add(message->self, notifierName, kAIApplicationStartedNotifier);
    // Without the lock the host may unload the module between messages; it then sends "Unload"
    // and "Reload", which this object serves, so start-up goes on.
    tolerated::lockInMemory(pluginRef_);
    return kAINoErr;
}

AIErr Plugin::postStartup() {
    return kAINoErr;
}

AIErr Plugin::shutdown(SPMessageData*) {
    suiteHolder_.reset();
    return kAINoErr;
}

AIErr Plugin::notify(AINotifierMessage*) {
    return kAIUnhandledMsgErr;
}

AIErr Plugin::goMenuItem(AIMenuMessage*) {
    return kAIUnhandledMsgErr;
}

AIErr Plugin::unload() {
    suiteHolder_.reset();
    return kAINoErr;
}

AIErr Plugin::reload() {
    if (suiteHolder_) return kAINoErr;
    return makeHolder();
}

AIErr Plugin::notification(const char* selector, AINotifierMessage* message) {
    AppContext appContext(message->d.self);
    AIErr result = kAINoErr;
    if (equals(message->type, kAIApplicationStartedNotifier)) result = postStartup();
    // An application-started message reaches notify too, unless postStartup answered a real error,
    // which is then returned. The answer of notify replaces the earlier one: postStartup 0
    // followed by an unhandled notify returns unhandled.
    if ((result == kAINoErr || result == kAIUnhandledMsgErr) && equals(selector, kAINotifySelector))
        result = notify(message);
    return result;
}

AIErr Plugin::route(const char* caller, const char* selector, void* message) {
    if (equals(caller, kSPAccessCaller) && equals(selector, kSPUnloadSelector)) return unload();
    if (equals(caller, kSPInterfaceCaller) &&
        (equals(selector, kSPAboutSelector) || equals(selector, kSPStartupSelector)))
        return kAINoErr;
    if (equals(caller, kAINotifierCaller))
        return notification(selector, static_cast<AINotifierMessage*>(message));
    if (equals(caller, kAIMenuCaller) && equals(selector, kAIGoMenuItemSelector))
        return goMenuItem(static_cast<AIMenuMessage*>(message));
    return kAIUnhandledMsgErr;
}

}  // namespace tarnis
