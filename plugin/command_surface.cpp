// What the user sees of the plug-in: the "Tarnis" menu item, the panel with its flyout item and its
// four buttons, and the window procedure through which the buttons' clicks arrive.
#include <cstring>

#include "ai_error.h"
#include "app_context.h"
#include "commands.h"
#include "host_calls.h"
#include "my_plugin.h"

namespace tarnis {

namespace {

constexpr const char* kPanelProperty = "TPNL";
constexpr uint32_t kAddQrCodeItem = 1;
constexpr AISize kPanelSize = {115, 40};
constexpr AISize kNoSize = {0, 0};
constexpr AISize kPreferredStateSize = {40, 40};

struct PanelButton {
    const char* text;
    int id;
    int x;
    DWORD style;
};

// Child, visible; "M" carries the icon style.
constexpr PanelButton kButtons[] = {
    {"M", 4, 10, 0x50000040},
    {"Q", 5, 35, 0x50000000},
    {"O", 6, 60, 0x50000000},
    {"S", 7, 85, 0x50000000},
};
constexpr int kButtonY = 10;
constexpr int kButtonSide = 20;

void createButtons(HWND hDlg) {
    for (const PanelButton& button : kButtons) {
        const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hDlg, GWLP_HINSTANCE));
        CreateWindowExA(0, "BUTTON", button.text, button.style, button.x, kButtonY, kButtonSide,
                        kButtonSide, hDlg, reinterpret_cast<HMENU>(static_cast<INT_PTR>(button.id)),
                        instance, nullptr);
    }
}

HWND panelWindow(AIPanelRef panel) {
    AIPlatformWindow window = nullptr;
    withPanelSuite([&](const auto& s) { return s.GetPlatformWindow(panel, &window); });
    return static_cast<HWND>(window);
}

}  // namespace

void MyPluginPlugin::buildCommandSurface() {
    ai::check(gSuites.menu->AddMenuItemZString(pluginRef(), "Tarnis", "Tool Palettes", "Tarnis", 0,
                                               &panelMenuItem));
    ai::check(gSuites.flyoutMenu->Create(&flyoutMenu));

    AIErr created = kAINoErr;
    {
        const HostString id = HostString::fromPlatformText("Tarnis");
        const HostString title = HostString::fromPlatformText("Tarnis");
        created = withPanelSuite([&](const auto& s) {
            return s.Create(pluginRef(), id.get(), title.get(), 3, &kPanelSize, true, flyoutMenu,
                            this, &panelRef);
        });
    }
    ai::check(created);

    {
        const HostString text = HostString::fromPlatformText("Add QR Code");
        gSuites.flyoutMenu->AppendItem(flyoutMenu, kAddQrCodeItem, text.get());
    }
    gSuites.flyoutMenu->SetItemMark(flyoutMenu, kAddQrCodeItem, kAIPanelFlyoutMenuItemMark_CHECK);

    withPanelSuite([&](const auto& s) {
        s.SetSizes(panelRef, &kPanelSize, &kNoSize, &kNoSize, &kNoSize);
        return s.SetSize(panelRef, &kPanelSize);
    });
    withPanelSuite([&](const auto& s) {
        ai::check(s.SetFlyoutMenuProc(panelRef, flyoutMenuProc));
        ai::check(s.SetVisibilityChangedNotifyProc(panelRef, visibilityChangedProc));
        ai::check(s.SetSizeChangedNotifyProc(panelRef, sizeChangedProc));
        ai::check(s.SetStateChangedNotifyProc(panelRef, stateChangedProc));
        ai::check(s.SetClosedByUserNotifyProc(panelRef, closedByUserProc));
        return kAINoErr;
    });

    // A host that gives no platform window gets a panel without content.
    HWND hDlg = panelWindow(panelRef);
    if (hDlg == nullptr) return;
    createButtons(hDlg);
    SetPropA(hDlg, kPanelProperty, this);
    prevWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hDlg, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&panelWindowProc)));
}

void MyPluginPlugin::tearDownCommandSurface() {
    if (panelRef != nullptr) {
        if (HWND hDlg = panelWindow(panelRef)) {
            RemovePropA(hDlg, kPanelProperty);
            // Only a procedure that was replaced is given back: a surface whose building stopped
            // earlier leaves the host's own in place.
            if (prevWndProc != nullptr)
                SetWindowLongPtrA(hDlg, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prevWndProc));
            DestroyWindow(hDlg);
        }
        prevWndProc = nullptr;
        withPanelSuite([&](const auto& s) { return s.Destroy(panelRef); });
        panelRef = nullptr;
    }
    if (flyoutMenu != nullptr) {
        gSuites.flyoutMenu->Destroy(flyoutMenu);
        flyoutMenu = nullptr;
    }
}

AIErr MyPluginPlugin::goMenuItem(AIMenuMessage* message) {
    if (message->menuItem != panelMenuItem || panelRef == nullptr) return kAINoErr;

    AIBoolean shown = false;
    withPanelSuite([&](const auto& s) { return s.IsShown(panelRef, &shown); });
    const AIBoolean nowShown = !shown;
    withPanelSuite([&](const auto& s) { return s.Show(panelRef, nowShown); });
    gSuites.menu->CheckItem(panelMenuItem, nowShown);

    AIDocumentSetup fSetup{};
    return readDocumentSetup(&fSetup);
}

// The callbacks come from the host; after "Unload" the suites are given back and no host call can
// be made, so each callback first checks that they are held.

void MyPluginPlugin::flyoutMenuProc(AIPanelRef panel, uint32_t itemId) {
    if (!suitesHeld()) return;
    AIPanelFlyoutMenuRef menu = nullptr;
    withPanelSuite([&](const auto& s) { return s.GetFlyoutMenu(panel, &menu); });
    if (itemId != kAddQrCodeItem) return;
    uint32_t currentItemMark = kAIPanelFlyoutMenuItemMark_NONE;
    gSuites.flyoutMenu->GetItemMark(menu, kAddQrCodeItem, &currentItemMark);
    gSuites.flyoutMenu->SetItemMark(menu, kAddQrCodeItem,
                                    currentItemMark == kAIPanelFlyoutMenuItemMark_NONE
                                        ? kAIPanelFlyoutMenuItemMark_CHECK
                                        : kAIPanelFlyoutMenuItemMark_NONE);
}

void MyPluginPlugin::visibilityChangedProc(AIPanelRef panel, AIBoolean isShown) {
    if (!suitesHeld()) return;
    void* pud = nullptr;
    withPanelSuite([&](const auto& s) { return s.GetUserData(panel, &pud); });
    if (pud == nullptr) return;
    gSuites.menu->CheckItem(static_cast<MyPluginPlugin*>(pud)->panelMenuItem, isShown);
}

void MyPluginPlugin::sizeChangedProc(AIPanelRef) {}

void MyPluginPlugin::stateChangedProc(AIPanelRef panel, int16_t) {
    if (!suitesHeld()) return;
    withPanelSuite([&](const auto& s) { return s.SetPreferredSizes(panel, &kPreferredStateSize); });
}

void MyPluginPlugin::closedByUserProc(AIPanelRef) {}

LRESULT CALLBACK MyPluginPlugin::panelWindowProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    auto* plugin = static_cast<MyPluginPlugin*>(GetPropA(window, kPanelProperty));
    if (plugin == nullptr) return DefWindowProcA(window, message, wParam, lParam);

    LRESULT result = 0;
    bool handled = false;
    // After "Unload" the suites are given back: the message only goes on to the window.
    if (suitesHeld()) {
        try {
            handled = plugin->handlePanelCommand(&result, window, message, wParam, lParam);
        } catch (...) {
            // A command that fails leaves its work undone; the window goes on as before.
        }
    }
    if (handled) return result;
    if (plugin->prevWndProc == nullptr) return 0;
    return CallWindowProcA(plugin->prevWndProc, window, message, wParam, lParam);
}

bool MyPluginPlugin::handlePanelCommand(LRESULT*, HWND window, UINT message, WPARAM wParam,
                                        LPARAM) {
    AppContext appContext(pluginRef());
    if (message != WM_COMMAND) return false;
    // The whole wParam: a click has notification code 0 in its high word.
    switch (wParam) {
        case 4:
            drawMarksAndGuides(jobSettings());
            break;
        case 5:
            drawQrLabel(jobSettings());
            break;
        case 6:
            saveDocumentCopy();
            break;
        case 7:
            saveJobFileDialog(window, jobSettings());
            break;
        default:
            break;
    }
    return false;
}

}  // namespace tarnis
