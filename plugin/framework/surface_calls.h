// The host calls of the plug-in's own presence in the host: its name, its notifiers, the lock that
// keeps it loaded, its menu item, its panel and the panel's flyout menu.
//
// The same façade as host_calls.h: each call in host:: answers its value or raises
// HostCallFailed; the few in tolerated:: are made where the host may refuse without harm, and let
// that go.
#pragma once

#include <cstdint>
#include <string_view>

#include "host_calls.h"

namespace tarnis {

namespace host {

struct PluginCalls {
    void setName(SPPluginRef self, const char* name) const;
};

struct NotifierCalls {
    // Registers for the notifications of `type` under `name`; the host's handle is not asked for.
    void add(SPPluginRef self, const char* name, const char* type) const;
    // The same, answering the host's handle.
    AINotifierHandle addWithHandle(SPPluginRef self, const char* name, const char* type) const;
};

struct MenuCalls {
    // A menu item with 8-bit text in a host menu group, options 0.
    AIMenuItemHandle add(SPPluginRef self, const char* name, const char* group,
                         const char* itemText) const;
    // The item's check mark, with the host's own flag.
    void check(AIMenuItemHandle item, AIBoolean on) const;
};

struct FlyoutCalls {
    AIPanelFlyoutMenuRef create() const;
    // An item's mark (kAIPanelFlyoutMenuItemMark_...).
    uint32_t itemMark(AIPanelFlyoutMenuRef menu, uint32_t item) const;
};

// The five panel callbacks, registered in this order.
struct PanelCallbacks {
    AIPanelFlyoutMenuProc flyoutMenu;
    AIPanelVisibilityChangedProc visibilityChanged;
    AIPanelSizeChangedProc sizeChanged;
    AIPanelStateChangedProc stateChanged;
    AIPanelClosedByUserProc closedByUser;
};

struct PanelCalls {
    // A panel with its id and title in 8-bit text of the platform encoding; `userData` is what
    // userData() answers in the panel's callbacks.
    AIPanelRef create(SPPluginRef self, std::string_view id, std::string_view title,
                      int16_t stateCount, const AISize& minSize, bool resizable,
                      AIPanelFlyoutMenuRef flyout, void* userData) const;
    void setCallbacks(AIPanelRef panel, const PanelCallbacks& callbacks) const;
    bool shown(AIPanelRef panel) const;
    void show(AIPanelRef panel, AIBoolean on) const;
    void* userData(AIPanelRef panel) const;
    AIPanelFlyoutMenuRef flyoutMenu(AIPanelRef panel) const;
    void setPreferredSizes(AIPanelRef panel, const AISize& size) const;
};

inline constexpr PluginCalls plugins{};
inline constexpr NotifierCalls notifiers{};
inline constexpr MenuCalls menus{};
inline constexpr FlyoutCalls flyouts{};
inline constexpr PanelCalls panels{};

}  // namespace host

namespace tolerated {

// An access reference on the plug-in itself that nothing gives back: the host keeps the module
// loaded for the whole session. A host that refuses may unload it between messages, and sends
// "Unload" and "Reload", which the plug-in serves.
void lockInMemory(SPPluginRef self) noexcept;

// Whether the host took the item: a menu without it still serves the panel. Only the making of
// the item's text raises, as every host string's does.
bool appendFlyoutItem(AIPanelFlyoutMenuRef menu, uint32_t item, std::string_view text);
void setFlyoutItemMark(AIPanelFlyoutMenuRef menu, uint32_t item, uint32_t mark) noexcept;

// A panel's sizes: a panel the host sizes its own way still works.
void setPanelSizes(AIPanelRef panel, const AISize& minimum, const AISize& preferred,
                   const AISize& constrained, const AISize& maximum) noexcept;
void setPanelSize(AIPanelRef panel, const AISize& size) noexcept;

// The panel's platform window; null when the host gives none, or does not answer.
AIPlatformWindow platformWindow(AIPanelRef panel) noexcept;

// Taking down: a panel or menu the host will not destroy is forgotten all the same.
void destroyPanel(AIPanelRef panel) noexcept;
void destroyFlyoutMenu(AIPanelFlyoutMenuRef menu) noexcept;

}  // namespace tolerated

}  // namespace tarnis
