// The plug-in base class and the routing of host messages to its operations.
//
// PluginMain (plugin.cpp) keeps one Plugin object per loaded module in the message's globals slot:
// made at "Startup", deleted at "Shutdown". Every other message goes to one of the virtual
// operations below. No exception leaves PluginMain.
#pragma once

#include <memory>

#include "ai_host.h"
#include "suites.h"

namespace tarnis {

class Plugin {
public:
    explicit Plugin(SPPluginRef pluginRef);
    virtual ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Operations a plug-in overrides. Each answers a host code; kAIUnhandledMsgErr means "not
    // handled" and reaches the host as 0. A host call refused inside one raises HostCallFailed,
    // whose code PluginMain answers.
    //
    // The base start-up acquires the suites (start-up's own holder), answering the code of an
    // acquisition that failed; then it names the plug-in to the host, adds the "<name> App Started
    // Notifier" (each raising HostCallFailed when the host refuses) and locks the plug-in in
    // memory. The base shutdown gives the suites back.
    virtual AIErr startup(SPMessageData* message);
    virtual AIErr postStartup();
    virtual AIErr shutdown(SPMessageData* message);
    virtual AIErr notify(AINotifierMessage* message);
    virtual AIErr goMenuItem(AIMenuMessage* message);

    // "SP Access" / "Unload" and "Reload": give the suites back and take them again.
    AIErr unload();
    AIErr reload();

    // Routes a message that reaches an existing object while the suites are held.
    AIErr route(const char* caller, const char* selector, void* message);

    SPPluginRef pluginRef() const { return pluginRef_; }
    const char* name() const { return name_; }

protected:
    void setName(const char* name);

private:
    AIErr notification(const char* selector, AINotifierMessage* message);
    AIErr makeHolder();

    SPPluginRef pluginRef_;
    char name_[256];
    std::unique_ptr<SuiteTableHolder> suiteHolder_;  // start-up's; null until start-up made it
};

// Made by PluginMain at "Startup"; defined by the concrete plug-in. Returns null when there is no
// memory for it.
std::unique_ptr<Plugin> allocatePlugin(SPPluginRef pluginRef);

}  // namespace tarnis
