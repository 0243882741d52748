// The plug-in's life under the host's messages: start-up, notifications, routing, unload and
// reload, shutdown; in every build, in a host of its own year and of another.
#include <gtest/gtest.h>

#include "plugin_under_test.h"

namespace {

using hostsim::Host;
using tarnis_test::eachSuiteHeldOnce;
using tarnis_test::kYears;
using tarnis_test::loadedHost;

// The year for the tests below that take no release year as parameter: build and host are both of
// 2021.
constexpr int kYear = 2021;

class EveryBuild : public ::testing::TestWithParam<int> {};

// Checks the state after start-up first, then sends both notifications and the shutdown message,
// and last looks at what remains.
TEST_P(EveryBuild, StartsInItsOwnYearAndGivesEverySuiteBackOnceAtShutdown) {
    auto host = loadedHost(GetParam());
    ASSERT_EQ(host->startup(), kAINoErr) << host->faults();
    EXPECT_NE(host->globals(), nullptr);
    EXPECT_EQ(host->pluginName(), "MyPlugin");
    EXPECT_EQ(host->accessReferences(), 1);
    const auto notifiers = host->notifiers();
    // An assertion rather than an expectation, because the lines after it index the list; the same
    // holds for the menu items.
    ASSERT_EQ(notifiers.size(), 2u);
    EXPECT_EQ(notifiers[0].name, "MyPlugin App Started Notifier");
    EXPECT_EQ(notifiers[0].type, kAIApplicationStartedNotifier);
    EXPECT_EQ(notifiers[1].name, kAIApplicationShutdownNotifier);
    EXPECT_EQ(notifiers[1].type, kAIApplicationShutdownNotifier);
    ASSERT_EQ(host->menuItems().size(), 1u);
    EXPECT_EQ(host->menuItems()[0].group, "Tool Palettes");

    // The plug-in gets its application-shutdown notice before the shutdown message, so shutdown
    // here meets an object that has already been told to end. The suites must still come back once
    // each, not twice.
    EXPECT_EQ(host->notify(kAIApplicationStartedNotifier), kAINoErr);
    EXPECT_EQ(host->notify(kAIApplicationShutdownNotifier), kAINoErr);
    EXPECT_EQ(host->shutdown(), kAINoErr);

    EXPECT_EQ(host->globals(), nullptr);
    // An empty list of held suites shows that releases balance acquisitions at the end. The check
    // after it is stricter: a suite taken twice and given back twice would pass here and fail
    // there.
    EXPECT_TRUE(host->heldSuites().empty());
    EXPECT_TRUE(eachSuiteHeldOnce(*host));
    EXPECT_EQ(host->faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Years, EveryBuild, ::testing::ValuesIn(kYears));

// Every pair of release years differs in at least one suite version (the User Suite changes
// every year), so a build in another year's host must fail to start, cleanly.
struct YearPair {
    // The build comes first here, while loadedHost takes the host's year first, so the test below
    // passes the two in swapped order: {2017, 2021} is the 2017 build in a 2021 host.
    int plugin, host;
};

class WrongYear : public ::testing::TestWithParam<YearPair> {};

TEST_P(WrongYear, FailsWithTheHostsCodeAndLeavesNothingBehind) {
    auto host = loadedHost(GetParam().host, GetParam().plugin);
    EXPECT_EQ(host->startup(), kSPSuiteNotFoundErr);
    EXPECT_EQ(host->globals(), nullptr);
    EXPECT_EQ(host->pluginName(), "");
    EXPECT_TRUE(host->notifiers().empty());
    EXPECT_TRUE(host->menuItems().empty());
    EXPECT_TRUE(host->panels().empty());
    EXPECT_TRUE(host->heldSuites().empty());

    EXPECT_EQ(host->shutdown(), kAINoErr);  // no object: nothing runs
    EXPECT_EQ(host->faults(), "");
}

// Three pairs of years, each tried in both directions, so an older build meets a newer host and
// the other way round.
INSTANTIATE_TEST_SUITE_P(Years, WrongYear,
                         ::testing::Values(YearPair{2017, 2021}, YearPair{2021, 2017},
                                           YearPair{2018, 2019}, YearPair{2019, 2018},
                                           YearPair{2020, 2021}, YearPair{2021, 2020}),
                         [](const auto& pair) {
                             // Gives names such as plugin2017_in_host2021. GoogleTest needs them
                             // unique within the suite and made of letters, digits and
                             // underscores.
                             return "plugin" + std::to_string(pair.param.plugin) + "_in_host" +
                                    std::to_string(pair.param.host);
                         });

TEST(Lifecycle, AMissingSuiteFailsStartUpWithoutHoldingAnyOther) {
    auto host = loadedHost(kYear);
    // Makes one named suite unobtainable in a host that otherwise fits the build. Whatever
    // start-up took before reaching it must have been given back by the time it returns its error.
    host->failAcquire("ATE Spell Suite");
    EXPECT_NE(host->startup(), kAINoErr);
    EXPECT_EQ(host->globals(), nullptr);
    EXPECT_TRUE(host->heldSuites().empty());
    EXPECT_TRUE(host->notifiers().empty());
    EXPECT_EQ(host->faults(), "");
}

// The host has loaded the plug-in but startup() is never called, so no message here finds an
// object.
TEST(Lifecycle, MessagesWithoutAnObjectRunNothingAndAnswerZero) {
    auto host = loadedHost(kYear);
    EXPECT_EQ(host->shutdown(), kAINoErr);
    EXPECT_EQ(host->about(), kAINoErr);
    EXPECT_EQ(host->notify(kAIApplicationShutdownNotifier), kAINoErr);
    EXPECT_EQ(host->chooseMenuItem("Tarnis"), kAINoErr);
    EXPECT_EQ(host->unload(), kAINoErr);
    EXPECT_EQ(host->reload(), kAINoErr);
    // Stronger than finding no suite held: the counters have no entry at all, so even reload
    // acquired nothing when there was no object to serve.
    EXPECT_TRUE(host->counters().suites.empty());
    EXPECT_EQ(host->globals(), nullptr);
    EXPECT_EQ(host->faults(), "");
}

struct Message {
    const char* caller;
    const char* selector;
};

class Routing : public ::testing::TestWithParam<Message> {};

// Messages the plug-in does not serve answer 0 and leave the object as it was; callers and
// selectors are compared exactly, case included.
TEST_P(Routing, UnservedMessagesAnswerZeroAndChangeNothing) {
    auto host = loadedHost(kYear);
    ASSERT_EQ(host->startup(), kAINoErr);
    // Kept to compare addresses after the message: an object deleted and built anew would normally
    // show up as a different pointer, a deleted one as null.
    void* const object = host->globals();

    EXPECT_EQ(host->send(GetParam().caller, GetParam().selector), kAINoErr);
    EXPECT_EQ(host->globals(), object);
    // The full set, 7 + 112 suites as in eachSuiteHeldOnce, is still held after the message.
    EXPECT_EQ(host->heldSuites().size(), 119u);

    // The real shutdown must still work afterwards and release each suite once, which shows that
    // the unserved message neither released nor acquired one.
    EXPECT_EQ(host->shutdown(), kAINoErr);
    EXPECT_TRUE(eachSuiteHeldOnce(*host));
    EXPECT_EQ(host->faults(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Routing,
    ::testing::Values(Message{"SP Interface", "About"}, Message{"SP Interface", "Startup"},
                      Message{"sp interface", "Shutdown"}, Message{"SP Interface", "shutdown"},
                      Message{"SP INTERFACE", "Shutdown"}, Message{"AI Menu", "AI Update"},
                      Message{"AI Filter", "AI Go"}, Message{"Someone", "Something"},
                      Message{"SP Access", "Acquire"}));

TEST(Lifecycle, NotificationsOfOtherTypesChangeNothing) {
    auto host = loadedHost(kYear);
    ASSERT_EQ(host->startup(), kAINoErr);
    EXPECT_EQ(host->notify("AI Document Opened Notifier"), kAINoErr);
    ASSERT_EQ(host->panels().size(), 1u);
    // The application-shutdown notification takes the panel down, so a panel that still has its
    // window shows that the notification's type was looked at.
    EXPECT_NE(host->panels()[0].window, nullptr);
    EXPECT_EQ(host->shutdown(), kAINoErr);
    EXPECT_EQ(host->faults(), "");
}

TEST(Lifecycle, UnloadGivesTheSuitesBackAndReloadTakesThemAgain) {
    auto host = loadedHost(kYear);
    ASSERT_EQ(host->startup(), kAINoErr);
    void* const object = host->globals();

    EXPECT_EQ(host->unload(), kAINoErr);
    EXPECT_TRUE(host->heldSuites().empty());
    // Unload releases the suites but keeps the object: the same pointer must be there for reload
    // to work with.
    EXPECT_EQ(host->globals(), object);
    // While unloaded nothing is routed, so no suite is called.
    EXPECT_EQ(host->notify(kAIApplicationShutdownNotifier), kAINoErr);
    EXPECT_EQ(host->chooseMenuItem("Tarnis"), kAINoErr);

    EXPECT_EQ(host->reload(), kAINoErr);
    EXPECT_EQ(host->heldSuites().size(), 119u);
    EXPECT_EQ(host->shutdown(), kAINoErr);

    EXPECT_TRUE(host->heldSuites().empty());
    // Start-up and reload each acquire, unload and shutdown each release, so both counts are 2 for
    // every suite used. eachSuiteHeldOnce would fail here, since it demands 1.
    for (const auto& [name, use] : host->counters().suites) {
        EXPECT_EQ(use.acquires, 2) << name;
        EXPECT_EQ(use.releases, 2) << name;
    }
    EXPECT_EQ(host->faults(), "");
}

}  // namespace
