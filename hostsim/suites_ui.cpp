// The plug-in's user interface in the host: menu items, panels with their real Win32 windows, and
// the panels' flyout menus.
#include <cstddef>
#include <string>

#include "serve.h"

namespace hostsim {
namespace {

// Serves menu items, flyout menus and panels, and runs the Win32 windows behind the panels. Calls
// from the plug-in come in through the suite tables, find their object by handle in the host state
// and change its record or its window. Window messages go the other way: the procedure finds the
// panel through a pointer kept in the window, and a close ends in the plug-in's callbacks. The
// window class must be registered before a panel window is created, and the pointer must be
// cleared before the host destroys that window.
static_assert(offsetof(AIMenuSuite, CheckItem) == 16 * sizeof(AnyProc));
static_assert(offsetof(AIMenuSuite, InvokeMenuAction) == 34 * sizeof(AnyProc));
static_assert(offsetof(AIPanelFlyoutMenuSuite, AppendItem) == 3 * sizeof(AnyProc));
static_assert(offsetof(AIPanelFlyoutMenuSuite, GetItemMark) == 11 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite3, SetPreferredSizes) == 16 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite3, SetSize) == 18 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite3, GetFlyoutMenu) == 28 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite3, SetFlyoutMenuProc) == 33 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite3, SetClosedByUserNotifyProc) == 37 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite4, SetPreferredSizes) == 17 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite4, SetSize) == 19 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite4, GetFlyoutMenu) == 29 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite4, SetFlyoutMenuProc) == 34 * sizeof(AnyProc));
static_assert(offsetof(AIPanelSuite4, SetClosedByUserNotifyProc) == 38 * sizeof(AnyProc));

// Registration and creation must use the same name, or CreateWindowExW finds no class.
const wchar_t kPanelWindowClass[] = L"TarnisHostPanel";

// --- Menu Suite -------------------------------------------------------------------------------

AIMenuItem& menuItem(Host::State& host, AIMenuItemHandle handle) {
    host.refusePoison(handle, "menu item");
    AIMenuItem* item = host.menuItems.find(handle);
    // An unknown handle has its own code here, kNoSuchObjectErr, unlike an unknown text range,
    // which gives kAIBadParameterErr.
    if (!item) throw HostError{kNoSuchObjectErr, "unknown menu item"};
    return *item;
}

AIErr addMenuItem(SPPluginRef plugin, const char* name, const char* group, const char* text,
                  int32_t options, AIMenuItemHandle* item) {
    return serve(kAIMenuSuite, "AddMenuItemZString", outs(item), [&](Host::State& host) -> AIErr {
        require(plugin == &host.plugin, "not the plug-in's reference");
        require(name && group && text, "null name, group or text");
        // Other options are refused rather than ignored, so that a plug-in relying on one gets an
        // error instead of a plain item.
        require(options == 0, "menu item options are not served");
        out(item) = host.menuItems.make(AIMenuItem{{name, group, text, false}});
        return kAINoErr;
    });
}

AIErr checkItem(AIMenuItemHandle item, AIBoolean checked) {
    return serve(kAIMenuSuite, "CheckItem", [&](Host::State& host) -> AIErr {
        // Any nonzero value counts as checked.
        menuItem(host, item).item.checked = checked != 0;
        return kAINoErr;
    });
}

AIErr invokeMenuAction(uint32_t commandId) {
    return serve(kAIMenuSuite, "InvokeMenuAction",
                 [&](Host::State& host) -> AIErr { return invokeHostCommand(host, commandId); });
}

// --- Panel Flyout Menu Suite ------------------------------------------------------------------

FlyoutItem& flyoutItem(AIPanelFlyoutMenu& menu, uint32_t itemId) {
    // Ids are unique within a menu because appendFlyoutItem refuses a taken one, so the first
    // match is the only one. Use the returned reference before the next append, which may move the
    // items.
    for (FlyoutItem& item : menu.items) {
        if (item.id == itemId) return item;
    }
    throw HostError{kNoSuchObjectErr, "no flyout item " + std::to_string(itemId)};
}

AIErr createFlyout(AIPanelFlyoutMenuRef* menu) {
    return serve(kAIPanelFlyoutMenuSuite, "Create", outs(menu), [&](Host::State& host) -> AIErr {
        out(menu) = host.flyouts.make();
        return kAINoErr;
    });
}

AIErr destroyFlyout(AIPanelFlyoutMenuRef menu) {
    return serve(kAIPanelFlyoutMenuSuite, "Destroy", [&](Host::State& host) -> AIErr {
        host.refusePoison(menu, "flyout menu");
        require(host.flyouts.take(menu) != nullptr, "unknown flyout menu");
        return kAINoErr;
    });
}

AIErr appendFlyoutItem(AIPanelFlyoutMenuRef menu, uint32_t itemId,
                       const AIUnicodeStringHolder* text) {
    return serve(kAIPanelFlyoutMenuSuite, "AppendItem", [&](Host::State& host) -> AIErr {
        AIPanelFlyoutMenu& flyout = host.flyout(menu);
        for (const FlyoutItem& item : flyout.items) require(item.id != itemId, "item id taken");
        // The item is completed before it joins the menu: if reading the text throws, the menu is
        // unchanged.
        FlyoutItem item;
        item.id = itemId;
        item.text = host.strings.read(text);
        flyout.items.push_back(std::move(item));
        return kAINoErr;
    });
}

AIErr setFlyoutItemMark(AIPanelFlyoutMenuRef menu, uint32_t itemId, uint32_t mark) {
    return serve(kAIPanelFlyoutMenuSuite, "SetItemMark", [&](Host::State& host) -> AIErr {
        FlyoutItem& item = flyoutItem(host.flyout(menu), itemId);
        // The raw value is kept for getFlyoutItemMark to return; marked is derived from it and is
        // true for everything but the NONE value. The two must be set together.
        item.mark = mark;
        item.marked = mark != kAIPanelFlyoutMenuItemMark_NONE;
        return kAINoErr;
    });
}

AIErr getFlyoutItemMark(AIPanelFlyoutMenuRef menu, uint32_t itemId, uint32_t* mark) {
    return serve(kAIPanelFlyoutMenuSuite, "GetItemMark", outs(mark),
                 [&](Host::State& host) -> AIErr {
                     out(mark) = flyoutItem(host.flyout(menu), itemId).mark;
                     return kAINoErr;
                 });
}

// --- Panel Suite --------------------------------------------------------------------------------

AIErr createPanel(SPPluginRef plugin, const AIUnicodeStringHolder* id,
                  const AIUnicodeStringHolder* title, int16_t stateCount, const AISize* minSize,
                  AIBoolean isResizable, AIPanelFlyoutMenuRef menu, void* userData,
                  AIPanelRef* panel) {
    return serve(kAIPanelSuite, "Create", outs(panel), [&](Host::State& host) -> AIErr {
        require(plugin == &host.plugin, "not the plug-in's reference");
        require(minSize != nullptr, "null minimum size");
        // Evaluated early although *panel is written last: should it throw, no panel has been made
        // yet.
        out(panel);
        const std::u16string& panelId = host.strings.read(id);
        const std::u16string& panelTitle = host.strings.read(title);
        require(host.panelById(panelId) == nullptr, "a panel with that id exists");
        // A menu is optional. When one is given, the lookup is made for its check alone, before
        // the panel exists.
        if (menu) host.flyout(menu);
        AIPanel* made = host.panels.make();
        made->info.id = panelId;
        made->info.title = panelTitle;
        made->info.stateCount = stateCount;
        made->info.minSize = *minSize;
        made->info.resizable = isResizable != 0;
        made->info.userData = userData;
        // The panel just refers to the menu: destroying the panel does not take the menu out of
        // the host's flyouts.
        made->flyout = menu;
        // Without this setting the panel works as a record only: getPlatformWindow has no window
        // to give, and showPanel still changes the state and calls back.
        if (host.givesPlatformWindow) {
            made->window.reset(createPanelWindow(made->info.title, *minSize, made));
            if (!made->window) {
                // The unfinished panel is taken out again, so its id is free for another try. It
                // has no window yet, so nothing but the record goes.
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
        // The host's destroyPanel passes over a handle it does not know, so the lookup comes first
        // to check it.
        host.panel(panel);
        host.destroyPanel(panel);
        return kAINoErr;
    });
}

AIErr getPlatformWindow(AIPanelRef panel, AIPlatformWindow* window) {
    return serve(kAIPanelSuite, "GetPlatformWindow", outs(window), [&](Host::State& host) -> AIErr {
        out(window) = host.panel(panel).window.get();
        return kAINoErr;
    });
}

AIErr showPanel(AIPanelRef panel, AIBoolean show) {
    return serve(kAIPanelSuite, "Show", [&](Host::State& host) -> AIErr {
        // The visibility callback, if one is set and the state changes, runs before this call
        // returns to the plug-in.
        host.showPanel(host.panel(panel), show != 0);
        return kAINoErr;
    });
}

AIErr isShown(AIPanelRef panel, AIBoolean* shown) {
    return serve(kAIPanelSuite, "IsShown", outs(shown), [&](Host::State& host) -> AIErr {
        out(shown) = host.panel(panel).info.shown ? 1 : 0;
        return kAINoErr;
    });
}

AIErr getUserData(AIPanelRef panel, void** userData) {
    return serve(kAIPanelSuite, "GetUserData", outs(userData), [&](Host::State& host) -> AIErr {
        out(userData) = host.panel(panel).info.userData;
        return kAINoErr;
    });
}

// A size is read through the pointer the plug-in passes.
const AISize& sizeAt(const AISize* size) {
    // Throws instead of returning a code, so the setters can use the result directly in an
    // assignment.
    require(size != nullptr, "null size");
    return *size;
}

AIErr setPreferredSizes(AIPanelRef panel, const AISize* size) {
    return serve(kAIPanelSuite, "SetPreferredSizes", [&](Host::State& host) -> AIErr {
        host.panel(panel).info.preferred = sizeAt(size);
        return kAINoErr;
    });
}

AIErr setSizes(AIPanelRef panel, const AISize* minSize, const AISize* preferredSize,
               const AISize* constrainedSize, const AISize* maxSize) {
    return serve(kAIPanelSuite, "SetSizes", [&](Host::State& host) -> AIErr {
        // These sizes are kept for later reading; the window is not resized. The min set here is a
        // different member from the minSize that createPanel fills.
        PanelInfo& info = host.panel(panel).info;
        info.min = sizeAt(minSize);
        info.preferred = sizeAt(preferredSize);
        info.constrained = sizeAt(constrainedSize);
        info.max = sizeAt(maxSize);
        return kAINoErr;
    });
}

AIErr setSize(AIPanelRef panel, const AISize* size) {
    return serve(kAIPanelSuite, "SetSize", [&](Host::State& host) -> AIErr {
        PanelInfo& info = host.panel(panel).info;
        // Both members take the same value, so after this call the unconstrained size equals the
        // size. Neither the window nor the size callback is touched.
        info.size = sizeAt(size);
        info.unconstrained = info.size;
        return kAINoErr;
    });
}

AIErr getFlyoutMenu(AIPanelRef panel, AIPanelFlyoutMenuRef* menu) {
    return serve(kAIPanelSuite, "GetFlyoutMenu", outs(menu), [&](Host::State& host) -> AIErr {
        // Null for a panel created without a menu.
        out(menu) = host.panel(panel).flyout;
        return kAINoErr;
    });
}

// The five callback setters differ only in which member they set.
template <typename Proc>
AIErr setCallback(const char* call, AIPanelRef panel, Proc AIPanel::*member, Proc proc) {
    return serve(kAIPanelSuite, call, [&](Host::State& host) -> AIErr {
        // Looked up by the name of the call, so one setter can be made to fail while the others
        // work. It comes before the panel lookup, and the callback set earlier stays in place.
        if (host.failingPanelCalls.count(call) != 0) return kAIBadParameterErr;
        // A null proc removes the callback: showPanel and closePanelByUser test the member before
        // calling it.
        host.panel(panel).*member = proc;
        return kAINoErr;
    });
}

// Members are set by name, so one body fits both layouts although the slots differ: SetSize is
// slot 18 in version 3 and slot 19 in version 4.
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
    table.SetSize = setSize;
    table.GetFlyoutMenu = getFlyoutMenu;
    // The setters are lambdas without captures, which convert to plain function pointers; each
    // adds the name and member that setCallback needs. The name must match the one used in
    // failingPanelCalls.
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
    // Null until createPanelWindow has stored the pointer, and again once a destroy has cleared
    // it. Messages sent while CreateWindowExW runs therefore find no panel and get default
    // handling.
    return reinterpret_cast<AIPanel*>(GetWindowLongPtrW(window, 0));
}

}  // namespace

// --- The panel windows ------------------------------------------------------------------------

void registerPanelWindowClass() {
    // The static makes registration happen once, however often this is called; a second
    // RegisterClassExW with the same name would fail. A failure is not retried and shows up later
    // as a window that cannot be created.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = panelWindowProc;
        // Room for the one pointer that is kept at offset 0. Windows starts it as zero, and
        // without it SetWindowLongPtrW at that index fails.
        windowClass.cbWndExtra = sizeof(LONG_PTR);
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        // Win32 wants a system colour plus 1 here, so that colour number 0 is not mistaken for a
        // null brush.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kPanelWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

HWND createPanelWindow(const std::u16string& title, AISize clientSize, AIPanel* panel) {
    const DWORD style = WS_OVERLAPPEDWINDOW;
    // The size asked for is that of the client area, while CreateWindowExW takes the outer size.
    // If the borders add 8 on each side, a client width of 200 gives left -8 and right 208, hence
    // 216. The style has no WS_VISIBLE, so the window starts hidden.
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
        // The callbacks reached from here may throw, and an exception must not pass through the
        // system code that called this procedure.
        try {
            Host::State::current().closePanelByUser(*panel);
        } catch (...) {
        }
        // Returning here keeps the message from DefWindowProcW, whose answer to WM_CLOSE is to
        // destroy the window.
        return 0;
    }
    // Releasing drops the handle without destroying it a second time. The host's own destroys
    // clear the stored pointer first, so they do not come through here.
    if (message == WM_NCDESTROY && panel) {
        panel->window.release();  // destroyed by someone else: the plug-in, at its teardown
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

namespace {

LRESULT CALLBACK watchingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The enter and leave calls bracket the whole handling of a message. A message sent to the
    // window meanwhile is bracketed inside the outer one. The saved procedure goes through
    // CallWindowProcA because SetWindowLongPtrA may return a special handle instead of a callable
    // address.
    Host::State& host = Host::State::current();
    host.faultMode.enterPanelMessage(message);
    const LRESULT result = CallWindowProcA(host.watchedProcedure, window, message, wParam, lParam);
    host.faultMode.leavePanelMessage();
    return result;
}

}  // namespace

void Host::State::watchPanelMessages(HWND window) {
    // There is room for one saved procedure, so unwatch before watching again. Watching the same
    // window twice would save the watching procedure itself, which would then call itself without
    // end.
    watchedProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchingProcedure)));
    faultMode.startPress();
}

void Host::State::unwatchPanelMessages(HWND window) {
    faultMode.endPress();
    // Restored only while the watching procedure is still the installed one, so a replacement put
    // on since is not overwritten. The A variant is used as at installation, since the W one may
    // report a different value.
    if (GetWindowLongPtrA(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(watchingProcedure))
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchedProcedure));
    watchedProcedure = nullptr;
}

void Host::State::showPanel(AIPanel& panel, bool show) {
    // Repeating the present state does nothing, so the plug-in hears about real changes only.
    if (panel.info.shown == show) return;
    // Set before the window changes and the callback runs: a plug-in asking IsShown from its
    // callback gets the new state. SW_SHOWNA shows the window without activating it.
    panel.info.shown = show;
    if (panel.window) ShowWindow(panel.window.get(), show ? SW_SHOWNA : SW_HIDE);
    if (panel.onVisibilityChanged) panel.onVisibilityChanged(&panel, show ? 1 : 0);
}

void Host::State::closePanelByUser(AIPanel& panel) {
    // A hidden panel cannot be closed again, so a repeated close gives no second notice.
    if (!panel.info.shown) return;
    // The plug-in is told of the visibility change first and of the close second. Hiding through
    // showPanel from elsewhere gives just the first notice.
    showPanel(panel, false);
    if (panel.onClosedByUser) panel.onClosedByUser(&panel);
}

void Host::State::destroyPanel(AIPanelRef handle) {
    // The host's list gives up ownership here, so the record is freed on return. An unknown handle
    // gives null and nothing happens.
    std::unique_ptr<AIPanel> panel = panels.take(handle);
    if (panel && panel->window) {
        // Destroying the window sends it messages. With the pointer cleared, WM_NCDESTROY finds no
        // panel and does not release the handle that the reset is working on.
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
    // Cleared after the loop, which still walks the list. The windows are gone by then, and
    // neither the visibility nor the close callback has been called for them.
    panels.clear();
}

SuiteTable menuSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIMenuSuite>(suite, [](AIMenuSuite& table) {
        table.AddMenuItemZString = addMenuItem;
        table.CheckItem = checkItem;
        table.InvokeMenuAction = invokeMenuAction;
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
    // Version 3 has its own layout; any other version is built with that of version 4.
    if (suite.version == 3)
        return builder.build<AIPanelSuite3>(suite, fillPanelSuite<AIPanelSuite3>);
    return builder.build<AIPanelSuite4>(suite, fillPanelSuite<AIPanelSuite4>);
}

}  // namespace hostsim
