/*
 * Wraps the host calls for the plug-in's name, notifiers, menu item, flyout menu and panel. In
 * host::, a call hands its code to succeed, which raises on a refusal, so a handle or value is
 * returned only after the host accepted. In tolerated::, a refusal is dropped or turned into false
 * or null. Panel calls pass through withPanelSuite, which picks the suite version. All of them
 * read gSuites, so the suites must be held first.
 */
#include "surface_calls.h"

namespace tarnis {

namespace {

// Panel Suite version 3 (2017, 2018) or 4 (2019 on): fn gets the table of this build's version.
template <class Fn>
decltype(auto) withPanelSuite(Fn&& fn) {
    // The year limit must agree with the panel entry in pluginSuiteTable, {3, 3, 4, 4, 4}: 2018
    // acquires version 3 and is read as AIPanelSuite3, 2019 as AIPanelSuite4. A mismatch would
    // call through the wrong function table. Both branches are compiled, so fn has to accept
    // either table, hence the callers' const auto& parameter.
    if (kHostReleaseYear <= 2018) return fn(*static_cast<const AIPanelSuite3*>(gSuites.panel));
    return fn(*static_cast<const AIPanelSuite4*>(gSuites.panel));
}

}  // namespace

namespace host {

void PluginCalls::setName(SPPluginRef self, const char* name) const {
    succeed(gSuites.plugins->SetPluginName(self, name), "SetPluginName");
}

void NotifierCalls::add(SPPluginRef self, const char* name, const char* type) const {
    // The null last argument means that no notifier handle is handed back; addWithHandle serves
    // callers that need one.
    succeed(gSuites.notifier->AddNotifier(self, name, type, nullptr), "AddNotifier");
}

AINotifierHandle NotifierCalls::addWithHandle(SPPluginRef self, const char* name,
                                              const char* type) const {
    AINotifierHandle notifier = nullptr;
    succeed(gSuites.notifier->AddNotifier(self, name, type, &notifier), "AddNotifier");
    return notifier;
}

AIMenuItemHandle MenuCalls::add(SPPluginRef self, const char* name, const char* group,
                                const char* itemText) const {
    AIMenuItemHandle item = nullptr;
    succeed(gSuites.menu->AddMenuItemZString(self, name, group, itemText, 0, &item),
            "AddMenuItemZString");
    return item;
}

void MenuCalls::check(AIMenuItemHandle item, AIBoolean on) const {
    succeed(gSuites.menu->CheckItem(item, on), "CheckItem");
}

AIPanelFlyoutMenuRef FlyoutCalls::create() const {
    AIPanelFlyoutMenuRef menu = nullptr;
    succeed(gSuites.flyoutMenu->Create(&menu), "Create");
    return menu;
}

uint32_t FlyoutCalls::itemMark(AIPanelFlyoutMenuRef menu, uint32_t item) const {
    uint32_t mark = kAIPanelFlyoutMenuItemMark_NONE;
    succeed(gSuites.flyoutMenu->GetItemMark(menu, item, &mark), "GetItemMark");
    return mark;
}

AIPanelRef PanelCalls::create(SPPluginRef self, std::string_view id, std::string_view title,
                              int16_t stateCount, const AISize& minSize, bool resizable,
                              AIPanelFlyoutMenuRef flyout, void* userData) const {
    // Both strings are named locals so that their holders outlive the Create call; they are given
    // back on return or when succeed raises.
    const HostString hostId = HostString::fromPlatformText(id);
    const HostString hostTitle = HostString::fromPlatformText(title);
    AIPanelRef panel = nullptr;
    succeed(withPanelSuite([&](const auto& s) {
                return s.Create(self, hostId.get(), hostTitle.get(), stateCount, &minSize,
                                resizable, flyout, userData, &panel);
            }),
            "Create");
    return panel;
}

void PanelCalls::setCallbacks(AIPanelRef panel, const PanelCallbacks& callbacks) const {
    // Each setter is checked on its own inside the lambda, so the first refusal raises at once:
    // callbacks set before it stay installed and the later ones are not set.
    withPanelSuite([&](const auto& s) {
        succeed(s.SetFlyoutMenuProc(panel, callbacks.flyoutMenu), "SetFlyoutMenuProc");
        succeed(s.SetVisibilityChangedNotifyProc(panel, callbacks.visibilityChanged),
                "SetVisibilityChangedNotifyProc");
        succeed(s.SetSizeChangedNotifyProc(panel, callbacks.sizeChanged),
                "SetSizeChangedNotifyProc");
        succeed(s.SetStateChangedNotifyProc(panel, callbacks.stateChanged),
                "SetStateChangedNotifyProc");
        succeed(s.SetClosedByUserNotifyProc(panel, callbacks.closedByUser),
                "SetClosedByUserNotifyProc");
    });
}

bool PanelCalls::shown(AIPanelRef panel) const {
    AIBoolean shown = false;
    succeed(withPanelSuite([&](const auto& s) { return s.IsShown(panel, &shown); }), "IsShown");
    return shown != 0;
}

void PanelCalls::show(AIPanelRef panel, AIBoolean on) const {
    succeed(withPanelSuite([&](const auto& s) { return s.Show(panel, on); }), "Show");
}

void* PanelCalls::userData(AIPanelRef panel) const {
    void* userData = nullptr;
    succeed(withPanelSuite([&](const auto& s) { return s.GetUserData(panel, &userData); }),
            "GetUserData");
    return userData;
}

AIPanelFlyoutMenuRef PanelCalls::flyoutMenu(AIPanelRef panel) const {
    AIPanelFlyoutMenuRef menu = nullptr;
    succeed(withPanelSuite([&](const auto& s) { return s.GetFlyoutMenu(panel, &menu); }),
            "GetFlyoutMenu");
    return menu;
}

void PanelCalls::setPreferredSizes(AIPanelRef panel, const AISize& size) const {
    succeed(withPanelSuite([&](const auto& s) { return s.SetPreferredSizes(panel, &size); }),
            "SetPreferredSizes");
}

}  // namespace host

namespace tolerated {

void lockInMemory(SPPluginRef self) noexcept {
    // The access reference is local and is not handed to the caller, so nothing here can release
    // it later.
    SPAccessRef access = nullptr;
    tolerate(gSuites.access->AcquirePlugin(self, &access));
}

// Only a refused AppendItem becomes false; a failure raised while the host string is made passes
// on to the caller.
bool appendFlyoutItem(AIPanelFlyoutMenuRef menu, uint32_t item, std::string_view text) {
    const HostString hostText = HostString::fromPlatformText(text);
    return gSuites.flyoutMenu->AppendItem(menu, item, hostText.get()) == kAINoErr;
}

void setFlyoutItemMark(AIPanelFlyoutMenuRef menu, uint32_t item, uint32_t mark) noexcept {
    tolerate(gSuites.flyoutMenu->SetItemMark(menu, item, mark));
}

void setPanelSizes(AIPanelRef panel, const AISize& minimum, const AISize& preferred,
                   const AISize& constrained, const AISize& maximum) noexcept {
    // The four addresses have the same type, so a swapped pair would still compile: keep the order
    // minimum, preferred, constrained, maximum.
    tolerate(withPanelSuite([&](const auto& s) {
        return s.SetSizes(panel, &minimum, &preferred, &constrained, &maximum);
    }));
}

void setPanelSize(AIPanelRef panel, const AISize& size) noexcept {
    tolerate(withPanelSuite([&](const auto& s) { return s.SetSize(panel, &size); }));
}

AIPlatformWindow platformWindow(AIPanelRef panel) noexcept {
    AIPlatformWindow window = nullptr;
    // The code is tested rather than the window, so whatever a failed call wrote is never
    // returned.
    if (withPanelSuite([&](const auto& s) { return s.GetPlatformWindow(panel, &window); }) !=
        kAINoErr)
        return nullptr;
    return window;
}

// The reference is passed by value, so the caller's own copy does not turn null and must not be
// used after the panel is gone.
void destroyPanel(AIPanelRef panel) noexcept {
    tolerate(withPanelSuite([&](const auto& s) { return s.Destroy(panel); }));
}

void destroyFlyoutMenu(AIPanelFlyoutMenuRef menu) noexcept {
    tolerate(gSuites.flyoutMenu->Destroy(menu));
}

}  // namespace tolerated

}  // namespace tarnis
