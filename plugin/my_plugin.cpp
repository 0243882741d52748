#include "my_plugin.h"

#include <cstring>
#include <new>

#include "ai_error.h"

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
    ai::check(Plugin::startup(message));

    AINotifierHandle appShutDownNotifier = nullptr;
    ai::check(gSuites.notifier->AddNotifier(message->self, kAIApplicationShutdownNotifier,
                                            kAIApplicationShutdownNotifier,
                                            &appShutDownNotifier));
    buildCommandSurface();
    return kAINoErr;
}

AIErr MyPluginPlugin::postStartup() { return kAINoErr; }

AIErr MyPluginPlugin::shutdown(SPMessageData* message) {
    destroyPanelAndFlyout();
    return Plugin::shutdown(message);
}

AIErr MyPluginPlugin::notify(AINotifierMessage* message) {
    if (std::strcmp(message->type, kAIApplicationShutdownNotifier) == 0) tearDownCommandSurface();
    return kAINoErr;
}

}  // namespace tarnis
