// The probe plug-in: at start-up it names itself, adds a notifier and a menu item; every later
// message is recorded in its globals; shutdown gives everything back.
#include "probe_plugin.h"

#include <cstring>

namespace {

const SPPluginsSuite* plugins = nullptr;
const AINotifierSuite* notifiers = nullptr;
const AIMenuSuite* menus = nullptr;

template <typename Suite>
AIErr acquire(SPBasicSuite* basic, const char* name, int32_t version, const Suite*& suite) {
    return basic->AcquireSuite(name, version, reinterpret_cast<const void**>(&suite));
}

AIErr startup(SPMessageData* message) {
    SPBasicSuite* basic = message->basic;
    AIErr error = acquire(basic, kSPPluginsSuite, 6, plugins);
    if (!error) error = acquire(basic, kAINotifierSuite, 4, notifiers);
    if (!error) error = acquire(basic, kAIMenuSuite, 11, menus);
    if (error) return error;
    auto* globals = new ProbeGlobals{};
    message->globals = globals;
    plugins->SetPluginName(message->self, kProbeName);
    notifiers->AddNotifier(message->self, "Probe Shutdown", kAIApplicationShutdownNotifier,
                           &globals->notifier);
    return menus->AddMenuItemZString(message->self, kProbeMenuItem, "Tool Palettes", "Probe", 0,
                                     &globals->menuItem);
}

AIErr shutdown(SPMessageData* message) {
    SPBasicSuite* basic = message->basic;
    basic->ReleaseSuite(kSPPluginsSuite, 6);
    basic->ReleaseSuite(kAINotifierSuite, 4);
    basic->ReleaseSuite(kAIMenuSuite, 11);
    delete static_cast<ProbeGlobals*>(message->globals);
    message->globals = nullptr;
    return kAINoErr;
}

void copy(char* to, size_t size, const char* text) {
    std::strncpy(to, text, size - 1);
    to[size - 1] = '\0';
}

AIErr record(ProbeGlobals& globals, const char* caller, const char* selector, void* message) {
    ++globals.messages;
    globals.checkWord = static_cast<SPMessageData*>(message)->SPCheck;
    copy(globals.lastCaller, sizeof globals.lastCaller, caller);
    copy(globals.lastSelector, sizeof globals.lastSelector, selector);
    if (std::strcmp(caller, kAINotifierCaller) == 0) {
        auto* notification = static_cast<AINotifierMessage*>(message);
        copy(globals.lastNotifierType, sizeof globals.lastNotifierType, notification->type);
        globals.notifierWasOurs = notification->notifier == globals.notifier;
    } else if (std::strcmp(caller, kAIMenuCaller) == 0) {
        globals.menuItemWasOurs =
            static_cast<AIMenuMessage*>(message)->menuItem == globals.menuItem;
    }
    // "About" answers the count, so a test sees the globals survive between messages.
    return std::strcmp(selector, kSPAboutSelector) == 0 ? globals.messages : kAINoErr;
}

}  // namespace

extern "C" __declspec(dllexport) AIErr
    PluginMain(const char* caller, const char* selector, void* message) {
    auto* header = static_cast<SPMessageData*>(message);
    const bool interface = std::strcmp(caller, kSPInterfaceCaller) == 0;
    if (interface && std::strcmp(selector, kSPStartupSelector) == 0) return startup(header);
    auto* globals = static_cast<ProbeGlobals*>(header->globals);
    if (!globals) return kAINoErr;
    if (interface && std::strcmp(selector, kSPShutdownSelector) == 0) return shutdown(header);
    return record(*globals, caller, selector, message);
}
