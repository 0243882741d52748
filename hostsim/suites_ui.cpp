// The plug-in's user interface in the host: menu items, panels with their real Win32 windows, and
// the panels' flyout menus.
#include <cstddef>
#include <string>

#include "host_state.h"

namespace hostsim {
namespace {

static_assert(offsetof(AIMenuSuite, CheckItem) == 16 * sizeof(AnyProc));
static_assert(offsetof(AIMenuSuite, InvokeCommand) == 17 * sizeof(AnyProc));
static_assert(offsetof(AIPanelFlyoutMenuSuite, AppendItem) == 3 * sizeof(AnyProc));
static_assert(offsetof(AIPanelFlyoutMenuSuite, GetItemMark) == 11 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite3, SetPreferredSizes) == 16 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite3, GetFlyoutMenu) == 28 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite3, SetFlyoutMenuProc) == 33 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite3, SetClosedByUserNotifyProc) == 37 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite4, SetPreferredSizes) == 17 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite4, GetFlyoutMenu) == 29 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite4, SetFlyoutMenuProc) == 34 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite4, SetClosedByUserNotifyProc) == 38 * sizeof(AnyProc));

const wchar_t kPanelWindowClass[] = L"TarnisHostPanel";

// --- Menu Suite -------------------------------------------------------------------------------

AIMenuItem& menuItem(Host::State& host, AIMenuItemHandle handle) {
    AIMenuItem* item = host.menuItems.find(handle);
    if (!item) throw HostError{kAINoSuchObjectErr, "unknown menu item"};
    return *item;
}

AIErr addMenuItem(SPPluginRef plugin, const char* name, const char* group, const char* text,
                  int32_t options, AIMenuItemHandle* item) {
    return serve(kAIMenuSuite, "AddMenuItem", [&](Host::State& host) -> AIErr {
        require(plugin == &host.plugin, "not the plug-in's reference");
        require(name && group && text, "null name, group or text");
        require(options == 0, "menu item options are not served");
        out(item) = host.menuItems.make(AIMenuItem{{name, group, text, false}});
        return kAINoErr;
    });
}

AIErr checkItem(AIMenuItemHandle item, AIBool checked) {
    return serve(kAIMenuSuite, "CheckItem", [&](Host::State& host) -> AIErr {
        menuItem(host, item).item.checked = checked != 0;
        return kAINoErr;
    });
}

AIErr invokeCommand(int32_t commandId) {
    return serve(kAIMenuSuite, "InvokeCommand",
                 [&](Host::State& host) -> AIErr { return invokeHostCommand(host, commandId); });
}

// --- Panel Flyout Menu Suite ------------------------------------------------------------------

FlyoutItem& flyoutItem(AIPanelFlyoutMenu& menu, uint32_t itemId) {
    for (FlyoutItem& item : menu.items) {
        if (item.id == itemId) return item;
    }
    throw HostError{kAINoSuchObjectErr, "no flyout item " + std::to_string(itemId)};
}

AIErr createFlyout(AIPanelFlyoutMenuRef* menu) {
    return serve(kAIPanelFlyoutMenuSuite, "Create", [&](Host::State& host) -> AIErr {
        out(menu) = host.flyouts.make();
        return kAINoErr;
    });
}

AIErr destroyFlyout(AIPanelFlyoutMenuRef menu) {
    return serve(kAIPanelFlyoutMenuSuite, "Destroy", [&](Host::State& host) -> AIErr {
        require(host.flyouts.take(menu) != nullptr, "unknown flyout menu");
        return kAINoErr;
    });
}

AIErr appendFlyoutItem(AIPanelFlyoutMenuRef menu, uint32_t itemId, AIUnicodeStringRef text) {
    return serve(kAIPanelFlyoutMenuSuite, "AppendItem", [&](Host::State& host) -> AIErr {
        AIPanelFlyoutMenu& flyout = host.flyout(menu);
        for (const FlyoutItem& item : flyout.items) require(item.id != itemId, "item id taken");
        flyout.items.push_back({itemId, host.string(text).units, false});
        return kAINoErr;
    });
}

AIErr setFlyoutItemMark(AIPanelFlyoutMenuRef menu, uint32_t itemId, AIBool marked) {
    return serve(kAIPanelFlyoutMenuSuite, "SetItemMark", [&](Host::State& host) -> AIErr {
        flyoutItem(host.flyout(menu), itemId).marked = marked != 0;
        return kAINoErr;
    });
}

AIErr getFlyoutItemMark(AIPanelFlyoutMenuRef menu, uint32_t itemId, AIBool* marked) {
    return serve(kAIPanelFlyoutMenuSuite, "GetItemMark", [&](Host::State& host) -> AIErr {
        out(marked) = flyoutItem(host.flyout(menu), itemId).marked ? 1 : 0;
        return kAINoErr;
    });
}

// --- Panel Suite --------------------------------------------------------------------------------

AIErr createPanel(SPPluginRef plugin, AIUnicodeStringRef id, AIUnicodeStringRef title,
                  int16_t stateCount, AISize minSize, AIBool isResizable, AIPanelFlyoutMenuRef menu,
                  void* userData, AIPanelRef* panel) {
    return serve(kAIPanelSuite, "Create", [&](Host::State& host) -> AIErr {
        require(plugin == &host.plugin, "not the plug-in's reference");
        out(panel);
        const std::u16string& panelId = host.string(id).units;
        require(host.panelById(panelId) == nullptr, "a panel with that id exists");
        if (menu) host.flyout(menu);
        AIPanel* made = host.panels.make();
        made->info.id = panelId;
        made->info.title = host.string(title).units;
        made->info.stateCount = stateCount;
        made->info.minSize = minSize;
        made->info.resizable = isResizable != 0;
        made->info.userData = userData;
        made->flyout = menu;
        if (host.givesPlatformWindow) {
            made->window.reset(createPanelWindow(made->info.title, minSize, made));
            if (!made->window) {
                host.destroyPanel(made);
                throw HostError{kAIBadParameterErr,
                                "no panel window (error " + std::to_string(GetLastError()) + ")"};
            }
        }
        *panel = made;
        return kAINoErr;
    });
}

AIErr destroyPanel(AIPanelRef panel) {
    return serve(kAIPanelSuite, "Destroy", [&](Host::State& host) -> AIErr {
        host.panel(panel);
        host.destroyPanel(panel);
        return kAINoErr;
    });
}

AIErr getPlatformWindow(AIPanelRef panel, AIPlatformWindow* window) {
    return serve(kAIPanelSuite, "GetPlatformWindow", [&](Host::State& host) -> AIErr {
        out(window) = host.panel(panel).window.get();
        return kAINoErr;
    });
}

AIErr showPanel(AIPanelRef panel, AIBool show) {
    return serve(kAIPanelSuite, "Show", [&](Host::State& host) -> AIErr {
        host.showPanel(host.panel(panel), show != 0);
        return kAINoErr;
    });
}

AIErr isShown(AIPanelRef panel, AIBool* shown) {
    return serve(kAIPanelSuite, "IsShown", [&](Host::State& host) -> AIErr {
        out(shown) = host.panel(panel).info.shown ? 1 : 0;
        return kAINoErr;
    });
}

AIErr getUserData(AIPanelRef panel, void** userData) {
    return serve(kAIPanelSuite, "GetUserData", [&](Host::State& host) -> AIErr {
        out(userData) = host.panel(panel).info.userData;
        return kAINoErr;
    });
}

AIErr setPreferredSizes(AIPanelRef panel, AISize size) {
    return serve(kAIPanelSuite, "SetPreferredSizes", [&](Host::State& host) -> AIErr {
        host.panel(panel).info.preferred = size;
        return kAINoErr;
    });
}

AIErr setSizes(AIPanelRef panel, AISize minSize, AISize preferredSize, AISize constrainedSize,
               AISize maxSize) {
    return serve(kAIPanelSuite, "SetSizes", [&](Host::State& host) -> AIErr {
        PanelInfo& info = host.panel(panel).info;
        info.min = minSize;
        info.preferred = preferredSize;
        info.constrained = constrainedSize;
        info.max = maxSize;
        return kAINoErr;
    });
}

AIErr setPreferredUnconstrainedSize(AIPanelRef panel, AISize size) {
    return serve(kAIPanelSuite, "SetPreferredUnconstrainedSize", [&](Host::State& host) -> AIErr {
        host.panel(panel).info.unconstrained = size;
        return kAINoErr;
    });
}

AIErr getFlyoutMenu(AIPanelRef panel, AIPanelFlyoutMenuRef* menu) {
    return serve(kAIPanelSuite, "GetFlyoutMenu", [&](Host::State& host) -> AIErr {
        out(menu) = host.panel(panel).flyout;
        return kAINoErr;
    });
}

// The five callback setters differ only in which member they set.
template <typename Proc>
AIErr setCallback(const char* call, AIPanelRef panel, Proc AIPanel::*member, Proc proc) {
    return serve(kAIPanelSuite, call, [&](Host::State& host) -> AIErr {
        host.panel(panel).*member = proc;
        return kAINoErr;
    });
}

template <typename PanelSuite>
void fillPanelSuite(PanelSuite& table) {
    table.Create = createPanel;
    table.Destroy = destroyPanel;
    table.GetPlatformWindow = getPlatformWindow;
    table.Show = showPanel;
    table.IsShown = isShown;
    table.GetUserData = getUserData;
    table.SetPreferredSizes = setPreferredSizes;
    table.SetSizes = setSizes;
    table.SetPreferredUnconstrainedSize = setPreferredUnconstrainedSize;
    table.GetFlyoutMenu = getFlyoutMenu;
    table.SetFlyoutMenuProc = [](AIPanelRef panel, AIPanelFlyoutMenuProc proc) {
        return setCallback("SetFlyoutMenuProc", panel, &AIPanel::onFlyout, proc);
    };
    table.SetVisibilityChangedNotifyProc = [](AIPanelRef panel, AIPanelVisibilityChangedProc proc) {
        return setCallback("SetVisibilityChangedNotifyProc", panel, &AIPanel::onVisibilityChanged,
                           proc);
    };
    table.SetSizeChangedNotifyProc = [](AIPanelRef panel, AIPanelSizeChangedProc proc) {
        return setCallback("SetSizeChangedNotifyProc", panel, &AIPanel::onSizeChanged, proc);
    };
    table.SetStateChangedNotifyProc = [](AIPanelRef panel, AIPanelStateChangedProc proc) {
        return setCallback("SetStateChangedNotifyProc", panel, &AIPanel::onStateChanged, proc);
    };
    table.SetClosedByUserNotifyProc = [](AIPanelRef panel, AIPanelClosedByUserProc proc) {
        return setCallback("SetClosedByUserNotifyProc", panel, &AIPanel::onClosedByUser, proc);
    };
}

AIPanel* panelOfWindow(HWND window) {
    return reinterpret_cast<AIPanel*>(GetWindowLongPtrW(window, 0));
}

}  // namespace

// --- The panel windows ------------------------------------------------------------------------

void registerPanelWindowClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = panelWindowProc;
        windowClass.cbWndExtra = sizeof(LONG_PTR);
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kPanelWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

HWND createPanelWindow(const std::u16string& title, AISize clientSize, AIPanel* panel) {
    const DWORD style = WS_OVERLAPPEDWINDOW;
    RECT frame{0, 0, static_cast<LONG>(clientSize.width), static_cast<LONG>(clientSize.height)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND window = CreateWindowExW(
        0, kPanelWindowClass, reinterpret_cast<const wchar_t*>(title.c_str()), style, CW_USEDEFAULT,
        CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    if (window) SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(panel));
    return window;
}

// The host's own procedure of a panel window, the one the plug-in's replacement passes messages
// on to. Its close button hides the panel instead of destroying it.
LRESULT CALLBACK panelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    AIPanel* panel = panelOfWindow(window);
    if (message == WM_CLOSE && panel) {
        try {
            Host::State::current().closePanelByUser(*panel);
        } catch (...) {
        }
        return 0;
    }
    if (message == WM_NCDESTROY && panel) {
        panel->window.release();  // destroyed by someone else: the plug-in, at its teardown
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Host::State::showPanel(AIPanel& panel, bool show) {
    if (panel.info.shown == show) return;
    panel.info.shown = show;
    if (panel.window) ShowWindow(panel.window.get(), show ? SW_SHOWNA : SW_HIDE);
    if (panel.onVisibilityChanged) panel.onVisibilityChanged(&panel, show ? 1 : 0);
}

void Host::State::closePanelByUser(AIPanel& panel) {
    if (!panel.info.shown) return;
    showPanel(panel, false);
    if (panel.onClosedByUser) panel.onClosedByUser(&panel);
}

void Host::State::destroyPanel(AIPanelRef handle) {
    std::unique_ptr<AIPanel> panel = panels.take(handle);
    if (panel && panel->window) {
        SetWindowLongPtrW(panel->window.get(), 0, 0);
        panel->window.reset();
    }
}

void Host::State::destroyAllPanels() {
    for (const auto& panel : panels) {
        if (!panel->window) continue;
        // The module may be about to go: the window gets its own procedure back first.
        SetWindowLongPtrW(panel->window.get(), GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(panelWindowProc));
        SetWindowLongPtrW(panel->window.get(), 0, 0);
        panel->window.reset();
    }
    panels.clear();
}

SuiteTable menuSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIMenuSuite>(suite, [](AIMenuSuite& table) {
        table.AddMenuItem = addMenuItem;
        table.CheckItem = checkItem;
        table.InvokeCommand = invokeCommand;
    });
}

SuiteTable flyoutMenuSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIPanelFlyoutMenuSuite>(suite, [](AIPanelFlyoutMenuSuite& table) {
        table.Create = createFlyout;
        table.Destroy = destroyFlyout;
        table.AppendItem = appendFlyoutItem;
        table.SetItemMark = setFlyoutItemMark;
        table.GetItemMark = getFlyoutItemMark;
    });
}

SuiteTable panelSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    if (suite.version == 3)
        return builder.build<AIPanelSuite3>(suite, fillPanelSuite<AIPanelSuite3>);
    return builder.build<AIPanelSuite4>(suite, fillPanelSuite<AIPanelSuite4>);
}

}  // namespace hostsim
