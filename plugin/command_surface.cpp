// What the user sees of the plug-in: the "Tarnis" menu item, the panel with its flyout item and its
// four buttons, and the window procedure through which the buttons' clicks arrive.
#include <cstring>

#include "ai_error.h"
#include "commands.h"
#include "my_plugin.h"
#include "surface_calls.h"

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
    return static_cast<HWND>(tolerated::platformWindow(panel));
}

// Runs the body of a panel callback. After "Unload" the suites are given back and no host call
// can be made; a call the host refuses ends the callback there, leaving things as they are, and
// nothing is thrown back into the host.
template <class Body>
void asPanelCallback(Body&& body) noexcept {
    if (!suitesHeld()) return;
    try {
        body();
    } catch (...) {
    }
}

}  // namespace

void MyPluginPlugin::buildCommandSurface() {
    panelMenuItem = host::menus.add(pluginRef(), "Tarnis", "Tool Palettes", "Tarnis");
    flyoutMenu = host::flyouts.create();
    panelRef =
        host::panels.create(pluginRef(), "Tarnis", "Tarnis", 3, kPanelSize, true, flyoutMenu, this);

    // The flyout item and the panel's sizes are comfort only: a host that refuses them still gets
    // a panel whose buttons work. The item's check mark needs the item.
    if (tolerated::appendFlyoutItem(flyoutMenu, kAddQrCodeItem, "Add QR Code"))
        tolerated::setFlyoutItemMark(flyoutMenu, kAddQrCodeItem, kAIPanelFlyoutMenuItemMark_CHECK);
    tolerated::setPanelSizes(panelRef, kPanelSize, kNoSize, kNoSize, kNoSize);
    tolerated::setPanelSize(panelRef, kPanelSize);

    host::panels.setCallbacks(panelRef, {flyoutMenuProc, visibilityChangedProc, sizeChangedProc,
                                         stateChangedProc, closedByUserProc});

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
        tolerated::destroyPanel(panelRef);
        panelRef = nullptr;
    }
    if (flyoutMenu != nullptr) {
        tolerated::destroyFlyoutMenu(flyoutMenu);
        flyoutMenu = nullptr;
    }
}

AIErr MyPluginPlugin::goMenuItem(AIMenuMessage* message) {
    if (message->menuItem != panelMenuItem || panelRef == nullptr) return kAINoErr;

    // The check mark follows the panel only when the panel did change. The message answers the
    // code of whichever call the host refuses, down to the read of the document's setup.
    const AIBoolean nowShown = !host::panels.shown(panelRef);
    host::panels.show(panelRef, nowShown);
    host::menus.check(panelMenuItem, nowShown);
    host::document.setup();
    return kAINoErr;
}

void MyPluginPlugin::flyoutMenuProc(AIPanelRef panel, uint32_t itemId) {
    asPanelCallback([&] {
        // A mark that could not be read is not flipped: it would be set from a guess.
        const AIPanelFlyoutMenuRef menu = host::panels.flyoutMenu(panel);
        if (itemId != kAddQrCodeItem) return;
        const uint32_t currentItemMark = host::flyouts.itemMark(menu, kAddQrCodeItem);
        tolerated::setFlyoutItemMark(menu, kAddQrCodeItem,
                                     currentItemMark == kAIPanelFlyoutMenuItemMark_NONE
                                         ? kAIPanelFlyoutMenuItemMark_CHECK
                                         : kAIPanelFlyoutMenuItemMark_NONE);
    });
}

void MyPluginPlugin::visibilityChangedProc(AIPanelRef panel, AIBoolean isShown) {
    asPanelCallback([&] {
        if (void* pud = host::panels.userData(panel))
            host::menus.check(static_cast<MyPluginPlugin*>(pud)->panelMenuItem, isShown);
    });
}

void MyPluginPlugin::sizeChangedProc(AIPanelRef) {}

void MyPluginPlugin::stateChangedProc(AIPanelRef panel, int16_t) {
    asPanelCallback([&] { host::panels.setPreferredSizes(panel, kPreferredStateSize); });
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
