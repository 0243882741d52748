// PluginMain: the module's one export. It keeps the plug-in object in the message's globals slot
// and turns every outcome, exceptions included, into a host code.
#include <cstring>
#include <new>

#include "ai_error.h"
#include "plugin.h"

namespace tarnis {
namespace {

bool equals(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Runs fn and answers its code; an error raised inside answers the error's code instead, so no
// exception ever reaches the host.
template <class Fn>
AIErr answerOf(Fn&& fn) noexcept {
    try {
        return fn();
    } catch (const ai::Error& error) {
        return error.code();
    } catch (const std::bad_alloc&) {
        return kAIOutOfMemoryErr;
    } catch (...) {
        return kAIBadParameterErr;
    }
}

// "Startup": a new object in the globals slot, kept only when its start-up succeeds.
AIErr startPlugin(SPMessageData* message) {
    std::unique_ptr<Plugin> plugin;
    const AIErr made = answerOf([&] {
        plugin = allocatePlugin(message->self);
        return plugin ? kAINoErr : kAIOutOfMemoryErr;
    });
    if (made != kAINoErr) return made;

    message->globals = plugin.get();
    const AIErr result = answerOf([&] { return plugin->startup(message); });
    if (result != kAINoErr) {
        message->globals = nullptr;
        return result;  // the object is deleted here
    }
    plugin.release();  // owned by the globals slot until "Shutdown"
    return kAINoErr;
}

AIErr endPlugin(SPMessageData* message, Plugin* plugin) {
    const AIErr result = answerOf([&] { return plugin->shutdown(message); });
    delete plugin;
    message->globals = nullptr;
    return result;
}

// Any other message that finds an object.
AIErr serve(Plugin& plugin, const char* caller, const char* selector, void* message) {
    if (equals(caller, kSPAccessCaller) && equals(selector, kSPReloadSelector))
        return answerOf([&] { return plugin.reload(); });
    if (suiteHolderCount() == 0) return kAINoErr;
    return answerOf([&] { return plugin.route(caller, selector, message); });
}

}  // namespace
}  // namespace tarnis

extern "C" __declspec(dllexport) AIErr PluginMain(const char* caller, const char* selector,
                                                  void* message) {
    using namespace tarnis;
    auto* data = static_cast<SPMessageData*>(message);
    if (caller == nullptr || selector == nullptr || data == nullptr) return kAIBadParameterErr;

    gSuites.basic = data->basic;
    AIErr result = kAINoErr;
    const bool interface = equals(caller, kSPInterfaceCaller);
    // A second "Startup" finds the object of the first and is only routed: making another would
    // lose the first one with everything it registered.
    if (interface && equals(selector, kSPStartupSelector) && data->globals == nullptr)
        result = startPlugin(data);

    auto* plugin = static_cast<Plugin*>(data->globals);
    if (interface && equals(selector, kSPShutdownSelector)) {
        if (plugin != nullptr) result = endPlugin(data, plugin);
    } else if (plugin != nullptr) {
        result = serve(*plugin, caller, selector, message);
    }

    // "Not handled" is no error to the host. Other codes would go to the error report, which has
    // no text for any of them and shows nothing: they only reach the host as the answer.
    if (result == kAIUnhandledMsgErr) result = kAINoErr;
    return result;
}
