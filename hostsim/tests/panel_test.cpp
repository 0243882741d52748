// Panels: a real window per panel whose buttons are clicked for real, the host's own close, the
// flyout menu and the panel callbacks. The test plays the plug-in's part.
#include <gtest/gtest.h>

#include <vector>

#include "host.h"
#include "test_support.h"

namespace hostsim {
namespace {

// What the test's panel callbacks and window procedure saw.
struct Seen {
    // Callbacks and the window procedure append to the same list, so one comparison checks the
    // order between them as well as their content.
    std::vector<std::string> events;
    // The procedure the window had before pluginProcedure took its place. It must be set before a
    // message is forwarded, and the test puts it back on the window at the end.
    WNDPROC hostProcedure = nullptr;
};
// Global because the callbacks get only the panel and a value, and a window procedure has no
// argument for test data. The fixture's constructor resets it, so events do not carry over between
// tests.
Seen seen;

void onFlyout(AIPanelRef, uint32_t item) {
    seen.events.push_back("flyout " + std::to_string(item));
}
void onVisibility(AIPanelRef, AIBoolean shown) {
    seen.events.push_back(shown ? "visibility on" : "visibility off");
}
void onState(AIPanelRef, int16_t state) {
    seen.events.push_back("state " + std::to_string(state));
}
void onClosed(AIPanelRef) {
    seen.events.push_back("closed by user");
}

// Records first and forwards afterwards, so the host's own handling of WM_CLOSE still runs. That
// is why "WM_CLOSE" stands before "visibility off" and "closed by user" in the expected list.
LRESULT CALLBACK pluginProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // For a button click the low word of wParam is the button's identifier and the high word is
    // BN_CLICKED, which is 0. Identifier 4 therefore reads as "command 4".
    if (message == WM_COMMAND) seen.events.push_back("command " + std::to_string(wParam));
    if (message == WM_CLOSE) seen.events.push_back("WM_CLOSE");
    return CallWindowProcA(seen.hostProcedure, window, message, wParam, lParam);
}

// The panel suites of one release with a panel made as the plug-in makes it. Initialize and
// Destroy sit at the same positions in both versions of the Unicode String Suite.
template <typename PanelSuite>
struct PanelFixture {
    explicit PanelFixture(Host& host) : suites(host) {
        seen = {};
        strings = suites.get<AIUnicodeStringSuite8>(kAIUnicodeStringSuite);
        flyouts = suites.get<AIPanelFlyoutMenuSuite>(kAIPanelFlyoutMenuSuite);
        panels = suites.get<PanelSuite>(kAIPanelSuite);
        // The menu has to exist before the panel, since Create takes its handle.
        flyouts->Create(&flyout);
        {
            testing::HostString item(strings, "Add QR Code", kAIPlatformEncoding);
            // The 1 is the item's identifier: chooseFlyoutItem, GetItemMark and SetItemMark name
            // the item by it, and onFlyout reports it.
            flyouts->AppendItem(flyout, 1, item.get());
        }
        testing::HostString id(strings, "Tarnis", kAIPlatformEncoding);
        const AISize minSize{115, 40};
        // The result is stored and not asserted here, because gtest's fatal assertions cannot be
        // used in a constructor. Each test asserts it before it touches the panel.
        created = panels->Create(host.pluginRef(), id.get(), id.get(), 3, &minSize, 1, flyout,
                                 &seen, &panel);
        // The callbacks are in place before a test calls Show, so the first change of visibility
        // is already recorded.
        panels->SetFlyoutMenuProc(panel, onFlyout);
        panels->SetVisibilityChangedNotifyProc(panel, onVisibility);
        panels->SetStateChangedNotifyProc(panel, onState);
        panels->SetClosedByUserNotifyProc(panel, onClosed);
    }
    // The panel goes before the menu it refers to. Both calls need their suites, which are still
    // held here because members are destroyed after the destructor's body.
    ~PanelFixture() {
        panels->Destroy(panel);
        flyouts->Destroy(flyout);
    }

    testing::SuiteSet suites;
    const AIUnicodeStringSuite8* strings;
    const AIPanelFlyoutMenuSuite* flyouts;
    const PanelSuite* panels;
    AIPanelFlyoutMenuRef flyout = nullptr;
    AIPanelRef panel = nullptr;
    AIErr created;
};

template <typename PanelSuite>
void clickAButtonOnTheRealWindow(int year) {
    Host host(year);
    {
        // The inner block ends the fixture's life while the host lives on, so the checks after the
        // block can see what the fixture left behind.
        PanelFixture<PanelSuite> fixture(host);
        ASSERT_EQ(fixture.created, kAINoErr);
        AIPlatformWindow platform = nullptr;
        ASSERT_EQ(fixture.panels->GetPlatformWindow(fixture.panel, &platform), kAINoErr);
        HWND window = static_cast<HWND>(platform);
        ASSERT_TRUE(IsWindow(window));
        EXPECT_FALSE(IsWindowVisible(window));  // made hidden
        // The 4 passed as the menu argument is the button's identifier, which comes back in
        // WM_COMMAND. The caption "M" is what clickPanelButton looks for.
        CreateWindowExA(
            0, "BUTTON", "M", 0x50000040, 10, 10, 20, 20, window, reinterpret_cast<HMENU>(4),
            reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)), nullptr);
        seen.hostProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pluginProcedure)));

        EXPECT_FALSE(host.clickPanelButton(u"Tarnis", "M"));  // hidden: nothing to click
        fixture.panels->Show(fixture.panel, 1);
        EXPECT_TRUE(IsWindowVisible(window));
        // No button has this caption. Neither this call nor the one on the hidden panel may leave
        // an event, since the expected list holds a single command.
        EXPECT_FALSE(host.clickPanelButton(u"Tarnis", "Z"));
        EXPECT_TRUE(host.clickPanelButton(u"Tarnis", "M"));
        host.closePanelByUser(u"Tarnis");
        // Starts as shown, so the check below fails if IsShown leaves the value unwritten.
        AIBoolean shown = 1;
        fixture.panels->IsShown(fixture.panel, &shown);
        EXPECT_FALSE(shown);
        EXPECT_TRUE(IsWindow(window));  // closing hides, the window lives on
        host.chooseFlyoutItem(u"Tarnis", 1);
        host.changePanelState(u"Tarnis", 2);

        const std::vector<std::string> expected = {"visibility on",  "command 4",      "WM_CLOSE",
                                                   "visibility off", "closed by user", "flyout 1",
                                                   "state 2"};
        EXPECT_EQ(seen.events, expected);
        ASSERT_EQ(host.panels().size(), 1u);
        const PanelInfo info = host.panels()[0];
        EXPECT_EQ(info.title, u"Tarnis");
        // The state count 3 and the user data &seen are the values the fixture passed to Create.
        EXPECT_EQ(info.stateCount, 3);
        EXPECT_EQ(info.userData, &seen);
        ASSERT_EQ(info.flyoutItems.size(), 1u);
        EXPECT_EQ(info.flyoutItems[0].text, u"Add QR Code");
        // The host's procedure goes back before the fixture destroys the panel, so messages sent
        // during destruction no longer pass through pluginProcedure.
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(seen.hostProcedure));
    }
    EXPECT_TRUE(host.panels().empty());
    EXPECT_EQ(host.flyoutMenusAlive(), 0);
    // Read after the fixture is gone, because a suite that is still held counts as a fault.
    EXPECT_EQ(host.faults(), "");
}

// The suite type must match the year: the 2017 host serves version 3 of the panel suite and
// refuses version 4.
TEST(Panel, ButtonClicksReachThePanelWindowAsCommandsVersion3) {
    clickAButtonOnTheRealWindow<AIPanelSuite3>(2017);
}

TEST(Panel, ButtonClicksReachThePanelWindowAsCommandsVersion4) {
    clickAButtonOnTheRealWindow<AIPanelSuite4>(2021);
}

TEST(Panel, SizesFlyoutMarksAndAHostWithoutPlatformWindows) {
    Host host(2020);
    host.setGivesPlatformWindow(false);
    PanelFixture<AIPanelSuite4> fixture(host);
    ASSERT_EQ(fixture.created, kAINoErr);
    // A non-null start value shows that the host itself writes the null. The call succeeds even
    // though there is no window to give.
    AIPlatformWindow window = reinterpret_cast<AIPlatformWindow>(1);
    EXPECT_EQ(fixture.panels->GetPlatformWindow(fixture.panel, &window), kAINoErr);
    EXPECT_EQ(window, nullptr);

    const AISize wide{115, 40}, none{0, 0}, square{40, 40}, small{60, 30};
    // The three calls set separate sizes: SetSizes leaves the minimum at 115 wide, SetSize makes
    // the current size 60 by 30, and SetPreferredSizes makes the preferred width 40.
    fixture.panels->SetSizes(fixture.panel, &wide, &none, &none, &none);
    fixture.panels->SetSize(fixture.panel, &small);
    fixture.panels->SetPreferredSizes(fixture.panel, &square);
    PanelInfo info = host.panels().at(0);
    EXPECT_EQ(info.min.width, 115);
    EXPECT_EQ(info.preferred.width, 40);
    EXPECT_EQ(info.size.width, 60);
    EXPECT_EQ(info.size.height, 30);

    uint32_t mark = 7;
    fixture.flyouts->GetItemMark(fixture.flyout, 1, &mark);
    EXPECT_EQ(mark, kAIPanelFlyoutMenuItemMark_NONE);
    fixture.flyouts->SetItemMark(fixture.flyout, 1, kAIPanelFlyoutMenuItemMark_CHECK);
    fixture.flyouts->GetItemMark(fixture.flyout, 1, &mark);
    EXPECT_EQ(mark, kAIPanelFlyoutMenuItemMark_CHECK);
    // PanelInfo is a copy taken at the time of the call, so it has to be fetched again to show the
    // new mark.
    info = host.panels().at(0);
    EXPECT_TRUE(info.flyoutItems.at(0).marked);
    // Only item 1 was appended, so identifier 2 names nothing.
    EXPECT_EQ(fixture.flyouts->GetItemMark(fixture.flyout, 2, &mark), kNoSuchObjectErr);
    AIPanelFlyoutMenuRef menu = nullptr;
    fixture.panels->GetFlyoutMenu(fixture.panel, &menu);
    EXPECT_EQ(menu, fixture.flyout);
    host.closePanelByUser(u"Tarnis");  // hidden already: no callbacks
    EXPECT_TRUE(seen.events.empty());
}

}  // namespace
}  // namespace hostsim
