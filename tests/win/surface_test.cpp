// What the user sees of the plug-in in the host: the "Tarnis" menu item, the panel with its flyout
// item and four buttons, and their behaviour through the host's own controls.
#include <windows.h>

#include <gtest/gtest.h>

#include "plugin_under_test.h"

namespace {

using tarnis_test::loadedHost;

const std::u16string kPanel = u"Tarnis";
const std::u16string kMarks = u"\u6807\u8BB0\u5C42";

class Surface : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        host = loadedHost(GetParam());
        hostsim::Document document;
        document.layers.push_back(hostsim::makeLayer(u"Layer 1"));
        host->setDocument(document);
        ASSERT_EQ(host->startup(), kAINoErr) << host->faults();
    }
    void TearDown() override {
        EXPECT_EQ(host->shutdown(), kAINoErr);
        EXPECT_TRUE(tarnis_test::eachSuiteHeldOnce(*host));
        EXPECT_EQ(host->faults(), "");
    }
    hostsim::PanelInfo panel() {
        const auto panels = host->panels();
        EXPECT_EQ(panels.size(), 1u);
        return panels.empty() ? hostsim::PanelInfo{} : panels[0];
    }
    bool menuChecked() { return host->menuItems().at(0).checked; }
    bool hasLayer(const std::u16string& title) {
        for (const auto& layer : host->document().layers)
            if (layer.title == title) return true;
        return false;
    }

    std::unique_ptr<hostsim::Host> host;
};

TEST_P(Surface, IsBuiltAsTheHostExpectsIt) {
    const auto items = host->menuItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "Tarnis");
    EXPECT_EQ(items[0].group, "Tool Palettes");
    EXPECT_EQ(items[0].text, "Tarnis");

    const hostsim::PanelInfo info = panel();
    EXPECT_EQ(info.id, kPanel);
    EXPECT_EQ(info.title, kPanel);
    EXPECT_EQ(info.stateCount, 3);
    EXPECT_EQ(info.minSize.width, 115);
    EXPECT_EQ(info.minSize.height, 40);
    EXPECT_TRUE(info.resizable);
    EXPECT_NE(info.userData, nullptr);
    EXPECT_EQ(info.min.width, 115);
    EXPECT_EQ(info.preferred.width, 0);
    EXPECT_EQ(info.unconstrained.width, 115);
    EXPECT_EQ(info.unconstrained.height, 40);
    ASSERT_EQ(info.flyoutItems.size(), 1u);
    EXPECT_EQ(info.flyoutItems[0].id, 1u);
    EXPECT_EQ(info.flyoutItems[0].text, u"Add QR Code");
    EXPECT_TRUE(info.flyoutItems[0].marked);

    ASSERT_NE(info.window, nullptr);
    EXPECT_EQ(GetPropA(info.window, "TPNL"), info.userData);
    struct Button {
        const char* text;
        int id, x;
        LONG style;
    };
    const Button buttons[] = {{"M", 4, 10, 0x50000040},
                              {"Q", 5, 35, 0x50000000},
                              {"O", 6, 60, 0x50000000},
                              {"S", 7, 85, 0x50000000}};
    for (const Button& b : buttons) {
        HWND button = GetDlgItem(info.window, b.id);
        ASSERT_NE(button, nullptr) << b.text;
        char text[8] = {};
        GetWindowTextA(button, text, sizeof text);
        EXPECT_STREQ(text, b.text);
        char className[16] = {};
        GetClassNameA(button, className, sizeof className);
        EXPECT_STRCASEEQ(className, "BUTTON");
        EXPECT_EQ(static_cast<LONG>(GetWindowLongA(button, GWL_STYLE)) & 0xFFFF00FF, b.style)
            << b.text;
        RECT box{};
        GetWindowRect(button, &box);
        MapWindowPoints(nullptr, info.window, reinterpret_cast<POINT*>(&box), 2);
        EXPECT_EQ(box.left, b.x) << b.text;
        EXPECT_EQ(box.top, 10) << b.text;
        EXPECT_EQ(box.right - box.left, 20) << b.text;
        EXPECT_EQ(box.bottom - box.top, 20) << b.text;
    }
}

TEST_P(Surface, TheMenuItemShowsAndHidesThePanelAndCarriesItsState) {
    EXPECT_FALSE(panel().shown);
    EXPECT_EQ(host->chooseMenuItem("Tarnis"), kAINoErr);
    EXPECT_TRUE(panel().shown);
    EXPECT_TRUE(menuChecked());

    host->closePanelByUser(kPanel);
    EXPECT_FALSE(panel().shown);
    EXPECT_FALSE(menuChecked());

    EXPECT_EQ(host->chooseMenuItem("Tarnis"), kAINoErr);
    EXPECT_EQ(host->chooseMenuItem("Tarnis"), kAINoErr);
    EXPECT_FALSE(panel().shown);
    EXPECT_FALSE(menuChecked());
}

TEST_P(Surface, WithoutADocumentTheMenuItemStillTogglesAndAnswersTheHostsCode) {
    host->closeDocument();
    EXPECT_EQ(host->chooseMenuItem("Tarnis"), kAINoDocumentErr);
    EXPECT_TRUE(panel().shown);
    EXPECT_TRUE(menuChecked());
}

TEST_P(Surface, TheFlyoutItemFlipsItsMarkAndNothingElse) {
    host->chooseFlyoutItem(kPanel, 1);
    EXPECT_FALSE(panel().flyoutItems.at(0).marked);
    host->chooseFlyoutItem(kPanel, 2);
    EXPECT_FALSE(panel().flyoutItems.at(0).marked);
    host->chooseFlyoutItem(kPanel, 1);
    EXPECT_TRUE(panel().flyoutItems.at(0).marked);
}

TEST_P(Surface, EveryStateChangeAsksForTheSamePreferredSize) {
    for (const int16_t state : {int16_t{1}, int16_t{2}, int16_t{3}}) {
        host->changePanelState(kPanel, state);
        EXPECT_EQ(panel().preferred.width, 40) << state;
        EXPECT_EQ(panel().preferred.height, 40) << state;
    }
}

TEST_P(Surface, AClickOnMRunsTheCommandButACommandWithAHighWordRunsNothing) {
    ASSERT_EQ(host->chooseMenuItem("Tarnis"), kAINoErr);
    const HWND window = panel().window;
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(4, 1), 0);
    SendMessageA(window, WM_COMMAND, 44, 0);
    EXPECT_FALSE(hasLayer(kMarks));

    EXPECT_TRUE(host->clickPanelButton(kPanel, "M"));
    EXPECT_TRUE(hasLayer(kMarks));
}

// Sees the panel window at the moment it is destroyed: which procedure and properties it has then.
struct DestroyWatch {
    static inline HWND window = nullptr;
    static inline bool destroyed = false;
    static inline bool hadProperty = true;
    static inline LONG_PTR procedure = 0;

    static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && message->hwnd == window && message->message == WM_DESTROY) {
            destroyed = true;
            hadProperty = GetPropA(window, "TPNL") != nullptr;
            procedure = GetWindowLongPtrA(window, GWLP_WNDPROC);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    // Runs `action` and records what the window looked like at its WM_DESTROY.
    template <class Action>
    static void around(HWND watched, Action action) {
        window = watched;
        destroyed = false;
        hadProperty = true;
        procedure = 0;
        HHOOK installed = SetWindowsHookExA(WH_CALLWNDPROC, hook, nullptr, GetCurrentThreadId());
        action();
        UnhookWindowsHookEx(installed);
    }
};

// Ends the surface through `end`; the window, seen at its WM_DESTROY, must have had its own
// procedure back and no "TPNL", and panel and flyout menu must be gone.
template <class End>
void expectSurfaceTakenDown(hostsim::Host& host, End end) {
    ASSERT_EQ(host.panels().size(), 1u);
    const HWND window = host.panels()[0].window;
    ASSERT_TRUE(IsWindow(window));
    const LONG_PTR ownProcedure = GetClassLongPtrA(window, GCLP_WNDPROC);
    EXPECT_NE(GetWindowLongPtrA(window, GWLP_WNDPROC), ownProcedure);

    DestroyWatch::around(window, end);

    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(DestroyWatch::destroyed);
    EXPECT_FALSE(DestroyWatch::hadProperty);
    EXPECT_EQ(DestroyWatch::procedure, ownProcedure);
    EXPECT_TRUE(host.panels().empty());
    EXPECT_EQ(host.flyoutMenusAlive(), 0);
}

// A command that stops tells the operator why, in a box of the panel's own: one that did its
// work shows none.
TEST_P(Surface, ACommandThatStopsTellsTheOperatorInABoxOwnedByThePanel) {
    ASSERT_EQ(host->chooseMenuItem("Tarnis"), kAINoErr);
    char folder[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    host->answerSaveDialogWith(std::string(folder) + "tarnis-surface-job");
    ASSERT_TRUE(host->clickPanelButton(kPanel, "S"));
    const auto& boxes = host->messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Tarnis");
    EXPECT_TRUE(boxes[0].ownedByPanel);
    // In the language of Windows' user interface: Chinese in these tests' locale.
    const bool chinese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
    EXPECT_EQ(boxes[0].text,
              chinese ? "切割文件没有保存：版面上没有定位标记。请先按 M。"
                      : "The cutting job was not written: the sheet has no registration marks. "
                        "Press M first.");
    EXPECT_EQ(GetFileAttributesA((std::string(folder) + "tarnis-surface-job.plt").c_str()),
              INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(host->clickPanelButton(kPanel, "M"));
    EXPECT_EQ(host->messageBoxes().size(), 1u);
}

TEST_P(Surface, TheApplicationShutdownTakesTheSurfaceDown) {
    expectSurfaceTakenDown(
        *host, [&] { EXPECT_EQ(host->notify(kAIApplicationShutdownNotifier), kAINoErr); });
    // The menu item stays for the host to dispose of.
    EXPECT_EQ(host->menuItems().size(), 1u);
}

// The host may end the plug-in with "Shutdown" alone: the window must not keep a procedure or a
// property that points at the deleted object.
TEST_P(Surface, AShutdownWithoutTheApplicationNotificationTakesTheSurfaceDownToo) {
    expectSurfaceTakenDown(*host, [&] { EXPECT_EQ(host->shutdown(), kAINoErr); });
}

INSTANTIATE_TEST_SUITE_P(Years, Surface, ::testing::Values(2018, 2021));

TEST(SurfaceWithoutWindow, APanelWithoutPlatformWindowGetsNoButtons) {
    auto host = loadedHost(2019);
    host->setGivesPlatformWindow(false);
    ASSERT_EQ(host->startup(), kAINoErr);
    ASSERT_EQ(host->panels().size(), 1u);
    EXPECT_EQ(host->chooseMenuItem("Tarnis"), kAINoDocumentErr);
    EXPECT_FALSE(host->clickPanelButton(u"Tarnis", "M"));
    EXPECT_EQ(host->notify(kAIApplicationShutdownNotifier), kAINoErr);
    EXPECT_EQ(host->shutdown(), kAINoErr);
    EXPECT_EQ(host->faults(), "");
}

// A start-up that fails once the panel exists deletes the plug-in object: the panel, whose user
// data and callbacks point at that object, goes with it.
TEST(SurfaceFailedStartUp, LeavesNoPanelFlyoutOrSuiteBehind) {
    auto host = loadedHost(2021);
    host->failPanelCall("SetClosedByUserNotifyProc");
    EXPECT_EQ(host->startup(), kAIBadParameterErr);
    EXPECT_EQ(host->globals(), nullptr);
    EXPECT_TRUE(host->panels().empty());
    EXPECT_EQ(host->flyoutMenusAlive(), 0);
    EXPECT_TRUE(host->heldSuites().empty());
    EXPECT_EQ(host->shutdown(), kAINoErr);
    EXPECT_EQ(host->faults(), "");
}

// After "Unload" the suites are given back: whatever the panel receives then (clicks, callbacks)
// must not call the host, and after "Reload" everything works again.
TEST(SurfaceUnloaded, WhileUnloadedThePanelCallsNoHostFunction) {
    auto host = loadedHost(2021);
    hostsim::Document document;
    document.layers.push_back(hostsim::makeLayer(u"Layer 1"));
    host->setDocument(document);
    ASSERT_EQ(host->startup(), kAINoErr) << host->faults();
    const auto hasLayer = [&](const std::u16string& title) {
        for (const auto& layer : host->document().layers)
            if (layer.title == title) return true;
        return false;
    };

    ASSERT_EQ(host->chooseMenuItem("Tarnis"), kAINoErr);
    ASSERT_TRUE(host->panels().at(0).shown);
    ASSERT_EQ(host->unload(), kAINoErr);
    ASSERT_TRUE(host->heldSuites().empty());

    EXPECT_TRUE(host->clickPanelButton(kPanel, "M"));
    host->chooseFlyoutItem(kPanel, 1);
    host->changePanelState(kPanel, 2);
    host->closePanelByUser(kPanel);
    EXPECT_FALSE(hasLayer(kMarks));
    EXPECT_TRUE(host->counters().unacquiredCalls.empty());

    ASSERT_EQ(host->reload(), kAINoErr);
    ASSERT_EQ(host->chooseMenuItem("Tarnis"), kAINoErr);
    EXPECT_TRUE(host->clickPanelButton(kPanel, "M"));
    EXPECT_TRUE(hasLayer(kMarks));
    EXPECT_EQ(host->shutdown(), kAINoErr);
    EXPECT_EQ(host->faults(), "");
}

}  // namespace
