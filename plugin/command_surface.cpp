// What the user sees of the plug-in: the "Tarnis" menu item, the panel with its flyout item and its
// four buttons, and the window procedure through which the buttons' clicks arrive.
#include <cstring>

#include "ai_error.h"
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

// The panel's platform window; null when the host gives none.
HWND panelWindow(AIPanelRef panel) {
    AIPlatformWindow window = nullptr;
    if (withPanelSuite([&](const auto& s) { return s.GetPlatformWindow(panel, &window); }) !=
        kAINoErr)
        return nullptr;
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

    // The flyout item and the panel's sizes are comfort only: a host that refuses them still gets
    // a panel whose buttons work. The item's check mark needs the item.
    AIErr appended = kAINoErr;
    {
        const HostString text = HostString::fromPlatformText("Add QR Code");
        appended = gSuites.flyoutMenu->AppendItem(flyoutMenu, kAddQrCodeItem, text.get());
    }
    if (appended == kAINoErr)
        tolerate(gSuites.flyoutMenu->SetItemMark(flyoutMenu, kAddQrCodeItem,
                                                 kAIPanelFlyoutMenuItemMark_CHECK));

    withPanelSuite([&](const auto& s) {
        tolerate(s.SetSizes(panelRef, &kPanelSize, &kNoSize, &kNoSize, &kNoSize));
        tolerate(s.SetSize(panelRef, &kPanelSize));
        return kAINoErr;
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
        // Taking down: a panel or menu the host will not destroy is forgotten all the same, so
        // that nothing of this object is used again.
        tolerate(withPanelSuite([&](const auto& s) { return s.Destroy(panelRef); }));
        panelRef = nullptr;
    }
    if (flyoutMenu != nullptr) {
        tolerate(gSuites.flyoutMenu->Destroy(flyoutMenu));
        flyoutMenu = nullptr;
    }
}

AIErr MyPluginPlugin::goMenuItem(AIMenuMessage* message) {
    if (message->menuItem != panelMenuItem || panelRef == nullptr) return kAINoErr;

    // The check mark follows the panel only when the panel did change.
    AIBoolean shown = false;
    AIErr code = withPanelSuite([&](const auto& s) { return s.IsShown(panelRef, &shown); });
    if (code != kAINoErr) return code;
    const AIBoolean nowShown = !shown;
    code = withPanelSuite([&](const auto& s) { return s.Show(panelRef, nowShown); });
    if (code != kAINoErr) return code;
    code = gSuites.menu->CheckItem(panelMenuItem, nowShown);
    if (code != kAINoErr) return code;

    AIDocumentSetup fSetup{};
    return readDocumentSetup(&fSetup);
}

// The callbacks come from the host; after "Unload" the suites are given back and no host call can
// be made, so each callback first checks that they are held.

void MyPluginPlugin::flyoutMenuProc(AIPanelRef panel, uint32_t itemId) {
    if (!suitesHeld()) return;
    // A mark that could not be read is not flipped: it would be set from a guess.
    AIPanelFlyoutMenuRef menu = nullptr;
    if (withPanelSuite([&](const auto& s) { return s.GetFlyoutMenu(panel, &menu); }) != kAINoErr)
        return;
    if (itemId != kAddQrCodeItem) return;
    uint32_t currentItemMark = kAIPanelFlyoutMenuItemMark_NONE;
    if (gSuites.flyoutMenu->GetItemMark(menu, kAddQrCodeItem, &currentItemMark) != kAINoErr) return;
    tolerate(gSuites.flyoutMenu->SetItemMark(menu, kAddQrCodeItem,
                                             currentItemMark == kAIPanelFlyoutMenuItemMark_NONE
                                                 ? kAIPanelFlyoutMenuItemMark_CHECK
                                                 : kAIPanelFlyoutMenuItemMark_NONE));
}

void MyPluginPlugin::visibilityChangedProc(AIPanelRef panel, AIBoolean isShown) {
    if (!suitesHeld()) return;
    void* pud = nullptr;
    if (withPanelSuite([&](const auto& s) { return s.GetUserData(panel, &pud); }) != kAINoErr ||
        pud == nullptr)
        return;
    tolerate(gSuites.menu->CheckItem(static_cast<MyPluginPlugin*>(pud)->panelMenuItem, isShown));
}

void MyPluginPlugin::sizeChangedProc(AIPanelRef) {}

void MyPluginPlugin::stateChangedProc(AIPanelRef panel, int16_t) {
    if (!suitesHeld()) return;
    tolerate(withPanelSuite(
        [&](const auto& s) { return s.SetPreferredSizes(panel, &kPreferredStateSize); }));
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

namespace {

constexpr WPARAM kCopyButton = 6;

// The control ids of the four buttons, in the whole wParam of their click (notification code 0 in
// the high word).
bool isButtonClick(UINT message, WPARAM wParam) {
    return message == WM_COMMAND && wParam >= 4 && wParam <= 7;
}

std::wstring wideFromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            length);
    return wide;
}

}  // namespace

// The user's interface language decides, not the ANSI code page or the regional formats: an
// operator may read Chinese on a machine whose formats are set elsewhere, and the other way round.
Language operatorLanguage() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::Chinese
                                                                     : Language::English;
}

void tellOperator(HWND owner, const Said& why) {
    MessageBoxW(owner, wideFromUtf8(why.in(operatorLanguage())).c_str(), L"Tarnis",
                MB_OK | MB_ICONWARNING);
}

bool MyPluginPlugin::handlePanelCommand(LRESULT*, HWND window, UINT message, WPARAM wParam,
                                        LPARAM) {
    Notice notice;
    try {
        const AppContext appContext(pluginRef());
        if (!isButtonClick(message, wParam)) return false;
        notice = runButtonCommand(wParam, window);
    } catch (const ai::Error&) {
        if (!isButtonClick(message, wParam)) return false;
        // The print step must never take another document's copy for this one's.
        if (wParam == kCopyButton) discardDocumentCopies();
        notice = Said(say::kDidNotStart);
    }
    // Told once the command's app context is closed: the box has a message loop of its own.
    if (notice) tellOperator(window, *notice);
    return false;
}

Notice MyPluginPlugin::runButtonCommand(WPARAM button, HWND window) {
    switch (button) {
        case 4:
            return drawMarksAndGuides(jobSettings());
        case 5:
            return drawQrLabel(jobSettings());
        case kCopyButton:
            return saveDocumentCopy();
        case 7:
            // The save dialog belongs to the panel's window.
            return saveJobFileDialog(window, jobSettings());
        default:
            return std::nullopt;
    }
}

}  // namespace tarnis
