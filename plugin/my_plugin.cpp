#include "my_plugin.h"

#include <cstring>
#include <new>

#include "surface_calls.h"

namespace tarnis {

std::unique_ptr<Plugin> allocatePlugin(SPPluginRef pluginRef) {
    return std::unique_ptr<Plugin>(new (std::nothrow) MyPluginPlugin(pluginRef));
}

MyPluginPlugin::MyPluginPlugin(SPPluginRef pluginRef)
    : Plugin(pluginRef), jobSettings_(std::make_unique<JobSettings>()) {
    setName("MyPlugin");
}

MyPluginPlugin::~MyPluginPlugin() = default;

AIErr MyPluginPlugin::startup(SPMessageData* message) {
    const AIErr started = Plugin::startup(message);
    if (started != kAINoErr) return started;

    host::notifiers.addWithHandle(message->self, kAIApplicationShutdownNotifier,
                                  kAIApplicationShutdownNotifier);
    try {
        buildCommandSurface();
    } catch (...) {
        // A failed start-up deletes this object: nothing the host keeps may still point at it
        // (panel user data and callbacks, the window's "TPNL" and procedure).
        tearDownCommandSurface();
        throw;
    }
    return kAINoErr;
}

AIErr MyPluginPlugin::postStartup() {
    return kAINoErr;
}

// The host may send "Shutdown" without the application-shutdown notification first: the surface is
// then taken down here, so that no window keeps a procedure or property that points at this object.
AIErr MyPluginPlugin::shutdown(SPMessageData* message) {
    tearDownCommandSurface();
    return Plugin::shutdown(message);
}

AIErr MyPluginPlugin::notify(AINotifierMessage* message) {
    if (std::strcmp(message->type, kAIApplicationShutdownNotifier) == 0) tearDownCommandSurface();
    return kAINoErr;
}

}  // namespace tarnis
