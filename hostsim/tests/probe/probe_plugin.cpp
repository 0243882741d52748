// The probe plug-in: at start-up it names itself, adds a notifier and a menu item; every later
// message is recorded in its globals; shutdown gives everything back.
//
// In a host that serves the 2020-2021 suites it also shows a panel "Probe" with a button "P" whose
// window procedure works as a plug-in's does: an app context around every message it handles,
// and for the button's click two host calls (count the layers, get the first one); when one of
// them fails it tells the operator in a message box owned by the panel.
#include "probe_plugin.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

// These three suites are acquired in startup and given back in shutdown. Without them start-up
// fails, whereas the panel's suites below are optional.
const SPPluginsSuite* plugins = nullptr;
const AINotifierSuite* notifiers = nullptr;
const AIMenuSuite* menus = nullptr;

// --- The panel ----------------------------------------------------------------------------------

const AIUnicodeStringSuite9* strings = nullptr;
const AIPanelSuite4* panels = nullptr;
const AILayerSuite* layers = nullptr;
const AIContextSuite* contexts = nullptr;
// Non-null means there is a panel to take down; destroyPanel decides by it.
AIPanelRef panel = nullptr;
HWND panelWindow = nullptr;
WNDPROC hostProcedure = nullptr;
// Kept from the start-up message because the window procedure gets no message header, yet needs
// the plug-in's reference to push a context.
SPPluginRef self = nullptr;
constexpr int kButtonId = 1;

// The button's command: the first host call that fails is told, and the command stops.
void pressed(HWND window) {
    int32_t count = 0;
    AILayerHandle first = nullptr;
    const char* failed = nullptr;
    // The layer is asked for only when the count succeeded and is above zero. A count of 0 is no
    // failure: failed stays null and no box appears.
    if (layers->CountLayers(&count) != kAINoErr) {
        failed = "CountLayers";
    } else if (count > 0 && layers->GetNthLayer(0, &first) != kAINoErr) {
        failed = "GetNthLayer";
    }
    if (failed) {
        const std::string why = std::string("The probe stopped: ") + failed + " failed.";
        // The box runs its own message loop, so panelProcedure can be entered again while it is
        // open. The context pushed for the click stays pushed until the operator closes the box.
        MessageBoxA(window, why.c_str(), "Probe", MB_OK | MB_ICONWARNING);
    }
}

LRESULT CALLBACK panelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    AIAppContextHandle context = nullptr;
    // The result is remembered so that a context is popped only if this call pushed one.
    const bool opened = contexts->PushAppContext(self, &context) == kAINoErr;
    // The low word of wParam holds the control's identifier; the high word holds the notification
    // code.
    if (message == WM_COMMAND && LOWORD(wParam) == kButtonId) pressed(window);
    // Popped before the message is forwarded, so the host's procedure runs outside this context.
    // The click's host calls have finished by then.
    if (opened) contexts->PopAppContext(context);
    return CallWindowProcA(hostProcedure, window, message, wParam, lParam);
}

// Declared ahead because showPanel uses it before its definition.
template <typename Suite>
AIErr acquire(SPBasicSuite* basic, const char* name, int32_t version, const Suite*& suite);

// Gives back only the suites whose pointer is set, then clears the pointers. It can therefore
// follow a partly failed acquire and can be called twice. The version numbers must match those in
// showPanel.
void releasePanelSuites(SPBasicSuite* basic) {
    if (strings) basic->ReleaseSuite(kAIUnicodeStringSuite, 9);
    if (panels) basic->ReleaseSuite(kAIPanelSuite, 4);
    if (layers) basic->ReleaseSuite(kAILayerSuite, 13);
    if (contexts) basic->ReleaseSuite(kAIContextSuite, 10);
    strings = nullptr;
    panels = nullptr;
    layers = nullptr;
    contexts = nullptr;
}

void showPanel(SPBasicSuite* basic) {
    // The first refused suite stops the chain. If the layer suite is refused, for example, the
    // string and panel suites are given back, and start-up goes on without a panel.
    if (acquire(basic, kAIUnicodeStringSuite, 9, strings) ||
        acquire(basic, kAIPanelSuite, 4, panels) || acquire(basic, kAILayerSuite, 13, layers) ||
        acquire(basic, kAIContextSuite, 10, contexts)) {
        releasePanelSuites(basic);
        return;
    }
    AIUnicodeStringHolder title{};
    // The text is passed with its length: "Probe" has 5 characters.
    strings->Initialize(&title, "Probe", 5, kAIPlatformEncoding);
    const AISize size{40, 40};
    panels->Create(self, &title, &title, 1, &size, 0, nullptr, nullptr, &panel);
    strings->Destroy(&title);
    AIPlatformWindow window = nullptr;
    panels->GetPlatformWindow(panel, &window);
    panelWindow = static_cast<HWND>(window);
    // The identifier travels in the menu argument and is widened to pointer size before the cast.
    CreateWindowExA(0, "BUTTON", "P", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, panelWindow,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), nullptr, nullptr);
    hostProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(panelWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(panelProcedure)));
    // Shown last, when the button and the window procedure are in place.
    panels->Show(panel, 1);
}

void destroyPanel(SPBasicSuite* basic) {
    if (panel) {
        // The host's procedure goes back first, so messages sent while the panel is destroyed do
        // not reach panelProcedure. The suites are released last because Destroy is called through
        // one of them.
        SetWindowLongPtrA(panelWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostProcedure));
        panels->Destroy(panel);
        panel = nullptr;
    }
    releasePanelSuites(basic);
}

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
    // Allocated only once the three required suites are held, so the error return above leaves no
    // record behind.
    auto* globals = new ProbeGlobals{};
    message->globals = globals;
    // Must be set before showPanel, which creates the panel with it.
    self = message->self;
    showPanel(basic);
    plugins->SetPluginName(message->self, kProbeName);
    // The handle is stored in the globals so that record can tell the probe's own notifier from
    // another.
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
    destroyPanel(basic);
    delete static_cast<ProbeGlobals*>(message->globals);
    // Cleared so that PluginMain answers a later message without touching the deleted record.
    message->globals = nullptr;
    return kAINoErr;
}

// strncpy adds no terminator when the text fills the space, so the last byte is set by hand. A
// 32-byte field keeps at most 31 characters. The size must be at least 1.
void copy(char* to, size_t size, const char* text) {
    std::strncpy(to, text, size - 1);
    to[size - 1] = '\0';
}

AIErr record(ProbeGlobals& globals, const char* caller, const char* selector, void* message) {
    ++globals.messages;
    globals.checkWord = static_cast<SPMessageData*>(message)->SPCheck;
    copy(globals.lastCaller, sizeof globals.lastCaller, caller);
    copy(globals.lastSelector, sizeof globals.lastSelector, selector);
    // The caller tells which structure the message really is, so the cast comes after the
    // comparison. The flag of the other kind keeps its earlier value.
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
    // Handled before the globals are read, because startup is what creates them.
    if (interface && std::strcmp(selector, kSPStartupSelector) == 0) return startup(header);
    auto* globals = static_cast<ProbeGlobals*>(header->globals);
    // No record exists before a successful start-up or after shutdown, so such a message is
    // answered without being recorded.
    if (!globals) return kAINoErr;
    // Shutdown is not recorded, since it deletes the record.
    if (interface && std::strcmp(selector, kSPShutdownSelector) == 0) return shutdown(header);
    return record(*globals, caller, selector, message);
}
