// Loading a module by its property list, the messages it gets, and scripted runs.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "host.h"
#include "pipl.h"
#include "probe_plugin.h"
#include "script.h"
#include "test_support.h"

namespace hostsim {
namespace {

// --- the property list --------------------------------------------------------------------------

void putInt(std::vector<uint8_t>& bytes, uint32_t value, int width = 4) {
    // Low byte first: the value 1 at width 2 becomes 01 00. A width under 4 drops the high bytes,
    // and one over 4 would shift past the value's 32 bits.
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads four characters without checking, so the text must have at least that many. The first
// character lands in the high byte, which is why putInt later writes the code reversed.
uint32_t code(const char* text) {
    return static_cast<uint32_t>(AI_FOURCC(text[0], text[1], text[2], text[3]));
}

struct Property {
    const char* vendor;
    const char* key;
    // Written as it stands behind its own size; any padding must already be in it.
    std::vector<uint8_t> data;
};

// Serves for numbers and for four-character codes alike, so 'SPEA' goes into the data as the bytes
// AEPS.
std::vector<uint8_t> int32Data(uint32_t value) {
    std::vector<uint8_t> data;
    putInt(data, value);
    return data;
}

// Pads with NULs up to the size and cuts a longer name. "PluginMain" has 10 characters and gets
// two NULs; "PluginMain12" fills all 12 and gets none, which the parser refuses.
std::vector<uint8_t> nameData(const std::string& name, size_t size = 12) {
    std::vector<uint8_t> data(name.begin(), name.end());
    data.resize(size, 0);
    return data;
}

// The refusal cases replace entries by index, so keep this order: 0 'kind', 1 'ivrs', 2 'wx86', 3
// 'pinm'.
std::vector<Property> goodProperties() {
    return {{"ADBE", "kind", int32Data(code("SPEA"))},
            {"ADBE", "ivrs", int32Data(2)},
            {"ADBE", "wx86", nameData("PluginMain")},
            {"ADBE", "pinm", nameData("MyPlugin")}};
}

// Writes a 10-byte header (2 for the lead, 4 for the version, 4 for the count), then 16 bytes and
// the data for each property. The good list comes to 10 + 2 * (16 + 4) + 2 * (16 + 12) = 106
// bytes, with the first vendor code at offset 10.
std::vector<uint8_t> piplOf(const std::vector<Property>& properties, int16_t lead = 1,
                            int32_t version = 0) {
    std::vector<uint8_t> bytes;
    putInt(bytes, static_cast<uint16_t>(lead), 2);
    putInt(bytes, static_cast<uint32_t>(version));
    // Counts the properties really given, so a shortened list is consistent in itself and is
    // refused for its count, not for ending early.
    putInt(bytes, static_cast<uint32_t>(properties.size()));
    for (const Property& p : properties) {
        putInt(bytes, code(p.vendor));
        putInt(bytes, code(p.key));
        putInt(bytes, 0);
        putInt(bytes, static_cast<uint32_t>(p.data.size()));
        bytes.insert(bytes.end(), p.data.begin(), p.data.end());
    }
    return bytes;
}

TEST(PropertyList, ReadsTheEntryPointAndName) {
    const std::vector<uint8_t> bytes = piplOf(goodProperties());
    // The layout's own bytes: 'ADBE' stored reversed.
    ASSERT_EQ(std::string(bytes.begin() + 10, bytes.begin() + 14), "EBDA");
    std::optional<PiplInfo> info = parsePipl(bytes);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->entryPoint, "PluginMain");
    EXPECT_EQ(info->pluginName, "MyPlugin");
}

// Each case departs from the good list in one way, so the reason given can be tied to that
// departure and not to another check that happened to fail first.
TEST(PropertyList, RefusesEveryDeparture) {
    struct Case {
        const char* why;  // a piece of the reason given
        std::vector<uint8_t> bytes;
    };
    // Works on a fresh copy of the good list each time, so changes do not add up from case to
    // case. The index must be below 4.
    auto with = [](size_t index, Property p) {
        std::vector<Property> properties = goodProperties();
        properties[index] = std::move(p);
        return piplOf(properties);
    };
    std::vector<uint8_t> truncated = piplOf(goodProperties());
    // Cuts into the last name, whose size field still promises 12 bytes when only 9 are left.
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> trailing = piplOf(goodProperties());
    // A single byte after the last property is enough to be refused.
    trailing.push_back(0);
    std::vector<Property> three = goodProperties();
    three.pop_back();
    const Case cases[] = {
        {"leading word", piplOf(goodProperties(), 0)},
        {"version", piplOf(goodProperties(), 1, 1)},
        {"count", piplOf(three)},
        {"vendor", with(0, {"ADOB", "kind", int32Data(code("SPEA"))})},
        {"'kind' is not 'SPEA'", with(0, {"ADBE", "kind", int32Data(code("AEPS"))})},
        {"'ivrs' is not 2", with(1, {"ADBE", "ivrs", int32Data(3)})},
        {"no 'wx86'", with(2, {"ADBE", "wx87", nameData("PluginMain")})},
        {"NUL-padded", with(2, {"ADBE", "wx86", nameData("PluginMain12")})},
        {"NUL-padded", with(3, {"ADBE", "pinm", nameData("")})},
        {"ends early", truncated},
        {"follow", trailing},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(parsePipl(c.bytes, &why).has_value()) << c.why;
        EXPECT_NE(why.find(c.why), std::string::npos)
            << "expected \"" << c.why << "\", got \"" << why << "\"";
    }
}

// --- loading and messages -----------------------------------------------------------------------

const std::string kProbePath = testing::besideTests("probe_plugin.aip");

TEST(Module, LoadsOnlyAModuleWithAPropertyListAndItsEntryPoint) {
    struct Case {
        std::string path;
        bool loads;
        const char* why;
    };
    const Case cases[] = {
        {kProbePath, true, ""},
        {"C:\\windows\\system32\\comdlg32.dll", false, "no PIPL resource"},
        {"C:\\no such folder\\MyPlugin.aip", false, "LoadLibrary failed"},
    };
    for (const Case& c : cases) {
        // A host of its own for each case, so that loaded() tells of this attempt and not an
        // earlier one.
        Host host(2021);
        std::string why;
        EXPECT_EQ(host.load(c.path, &why), c.loads) << c.path;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
        EXPECT_EQ(host.loaded(), c.loads);
    }
}

// Works only between a successful startup of the probe and its shutdown: the globals are null
// outside that time and the cast is unchecked. The reference points into the plug-in's live data,
// so look again after each message.
ProbeGlobals& probe(const Host& host) {
    return *static_cast<ProbeGlobals*>(host.globals());
}

// The probe overwrites its notes with each message, so every group of checks must directly follow
// the message it is about.
TEST(Module, MessagesCarryTheGlobalsAndWhatEachMessageNames) {
    Host host(2019);
    ASSERT_TRUE(host.load(kProbePath));
    ASSERT_EQ(host.startup(), kAINoErr);
    ASSERT_NE(host.globals(), nullptr);
    EXPECT_EQ(host.pluginName(), kProbeName);
    ASSERT_EQ(host.notifiers().size(), 1u);
    EXPECT_EQ(host.notifiers()[0].type, kAIApplicationShutdownNotifier);
    ASSERT_EQ(host.menuItems().size(), 1u);
    EXPECT_EQ(host.menuItems()[0].group, "Tool Palettes");

    EXPECT_EQ(host.notify(kAIApplicationShutdownNotifier), kAINoErr);
    EXPECT_EQ(probe(host).checkWord, 0x5350436B);  // 'SPCk', lower-case k
    EXPECT_STREQ(probe(host).lastNotifierType, kAIApplicationShutdownNotifier);
    EXPECT_TRUE(probe(host).notifierWasOurs);
    // The probe registered only for the shutdown notifier. This one is delivered all the same, and
    // the probe sees that the notifier is not its own.
    EXPECT_EQ(host.notify(kAIApplicationStartedNotifier), kAINoErr);
    EXPECT_FALSE(probe(host).notifierWasOurs);

    EXPECT_EQ(host.chooseMenuItem(kProbeMenuItem), kAINoErr);
    EXPECT_TRUE(probe(host).menuItemWasOurs);
    EXPECT_STREQ(probe(host).lastSelector, kAIGoMenuItemSelector);
    // A title no item has is still sent and answered without error; only the probe's own
    // comparison tells the difference.
    EXPECT_EQ(host.chooseMenuItem("Not The Probe's"), kAINoErr);
    EXPECT_FALSE(probe(host).menuItemWasOurs);

    EXPECT_EQ(host.send("SP Access", "Unload"), kAINoErr);
    EXPECT_STREQ(probe(host).lastCaller, "SP Access");
    // The number depends on the messages sent above, so adding or removing one changes the result
    // expected here.
    EXPECT_EQ(host.about(), 6);  // the probe answers how many messages it has seen

    EXPECT_EQ(host.shutdown(), kAINoErr);
    EXPECT_EQ(host.globals(), nullptr);
    // Read after shutdown, because a suite still held before then would be reported as not
    // released.
    EXPECT_EQ(host.faults(), "");
}

TEST(Module, StartupOfAModuleBuiltForAnotherReleaseFails) {
    Host host(2021);
    ASSERT_TRUE(host.load(kProbePath));
    // Set between loading and startup: the module loads as usual, and the missing suite shows only
    // when startup asks for it. The error comes back as startup's result and no globals are left
    // behind.
    host.failAcquire(kAIMenuSuite);
    EXPECT_EQ(host.startup(), kSPSuiteNotFoundErr);
    EXPECT_EQ(host.globals(), nullptr);
}

// --- scripted runs ------------------------------------------------------------------------------

struct RunResult {
    int exitCode;
    std::string log;
};

// Runs the probe through the script runner and keeps the exit code with the log. With no script
// given, the option stays unset and the runner falls back on its default script.
RunResult runWith(const std::string& script, const std::string& outDir = "") {
    const std::string folder = testing::scratchFolder("script");
    RunOptions options;
    options.plugin = kProbePath;
    options.outDir = outDir;
    if (!script.empty()) {
        options.script = folder + "\\script.json";
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // runScript opens it. Opening also empties the script of an earlier run.
        std::ofstream(options.script) << script;
    }
    std::ostringstream log;
    const int exitCode = runScript(options, log);
    return {exitCode, log.str()};
}

TEST(ScriptedRun, TheDefaultScriptStartsAndStopsCleanlyAndWritesTheOutputs) {
    const std::string out = testing::scratchFolder("out");
    // Removes what an earlier run left, so that the document read below must come from this run.
    // The result is ignored because there may be nothing to delete.
    DeleteFileA((out + "\\document.json").c_str());
    const RunResult run = runWith("", out);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    // Pins down the default script as well: its fourth step is the shutdown, and it answers 0.
    EXPECT_NE(run.log.find("step 4 {\"do\":\"shutdown\"}: 0"), std::string::npos) << run.log;
    std::ifstream document(out + "\\document.json");
    std::ostringstream text;
    text << document.rdbuf();
    // Parsing the text back shows that the file is a whole document, not merely that it exists.
    EXPECT_TRUE(readDocumentJson(text.str()).has_value()) << text.str();
    EXPECT_TRUE(std::ifstream(out + "\\sheet.svg").good());
}

// Each script has to end with exit code 1 and give its own reason in the log. The case with
// startup alone fails because a suite is still held when the run ends; no single step of it goes
// wrong.
TEST(ScriptedRun, FailsOnAnUnexpectedResultAMissingButtonOrAnUnusedAnswer) {
    struct Case {
        const char* script;
        const char* says;
    };
    const Case cases[] = {
        {R"([{"do":"startup"},{"do":"about","expect":0},{"do":"shutdown"}])", "(expected 0)"},
        {R"([{"do":"startup"},{"do":"press","button":"M"},{"do":"shutdown"}])",
         "no shown panel has a button \"M\""},
        {R"([{"do":"answer save dialog","with":"job"}])", "never used"},
        {R"([{"do":"startup"}])", "acquired 1 times, released 0 times"},
        {R"([{"do":"dance"}])", "unknown step"},
    };
    for (const Case& c : cases) {
        const RunResult run = runWith(c.script);
        EXPECT_EQ(run.exitCode, 1) << c.script << "\n" << run.log;
        EXPECT_NE(run.log.find(c.says), std::string::npos) << c.script << "\n" << run.log;
    }
}

// The probe's button makes an app context and two host calls per click, with more app contexts for
// the messages around the click; only the click's own calls are the press's, on every press.
TEST(ScriptedRun, PressesCountTheCommandsCallsFailOneOnDemandAndClaimItsMessage) {
    const std::string out = testing::scratchFolder("messages");
    // The first two presses show no message. The third fails at call 3 and its message is claimed
    // by the next step. The last fails at call 2 and its message is left unclaimed, to be looked
    // for in the output file.
    const RunResult run = runWith(R"([{"do":"startup"},
        {"do":"press","button":"P"},
        {"do":"press","button":"P"},
        {"do":"expect no message"},
        {"do":"press","button":"P","fail call":3},
        {"do":"expect message","text":"The probe stopped: GetNthLayer failed."},
        {"do":"press","button":"P","fail call":2},
        {"do":"shutdown"}])",
                                  out);
    // Calls failed on demand, and a message nobody claimed, do not make the run fail.
    EXPECT_EQ(run.exitCode, 0) << run.log;
    // Both presses report four calls, so the count starts again at each press. The log prints a
    // step's keys in alphabetical order, not as the script wrote them.
    EXPECT_NE(run.log.find("step 2 {\"button\":\"P\",\"do\":\"press\"}: pressed (4 host calls)\n"
                           "step 3 {\"button\":\"P\",\"do\":\"press\"}: pressed (4 host calls)"),
              std::string::npos)
        << run.log;
    // The total is still four although the third call failed: the command went on to make its last
    // call.
    EXPECT_NE(run.log.find("host call 3 of 4 failed: AI Layer Suite GetNthLayer"),
              std::string::npos)
        << run.log;
    std::ifstream messages(out + "\\messages.json");
    std::ostringstream text;
    text << messages.rdbuf();
    // CountLayers is call 2 of the press, so this is the message of the last press.
    EXPECT_NE(text.str().find("The probe stopped: CountLayers failed."), std::string::npos)
        << text.str();
}

// A press makes four calls, so asking for the fifth to fail injects nothing. The run reports that
// as an error; otherwise a script could seem to test a failure that never took place.
TEST(ScriptedRun, FailsOnACallThatNeverComesOrAMessageNotShown) {
    const struct {
        const char* script;
        const char* says;
    } cases[] = {
        {R"([{"do":"startup"},{"do":"press","button":"P","fail call":5},{"do":"shutdown"}])",
         "it made only 4 host calls: call 5 never came"},
        {R"([{"do":"startup"},{"do":"press","button":"P"},{"do":"expect message","text":"x"},
             {"do":"shutdown"}])",
         "no message was shown"},
        {R"([{"do":"startup"},{"do":"press","button":"P","fail call":2},{"do":"expect no message"},
             {"do":"shutdown"}])",
         "a message was shown: \"The probe stopped: CountLayers failed.\""},
        {R"([{"do":"startup"},{"do":"press","button":"P","fail call":2},
             {"do":"expect message","text":"x"},{"do":"shutdown"}])",
         "the message was \"The probe stopped: CountLayers failed.\""},
    };
    // The struct has no name, so the loop variable has to be auto.
    for (const auto& c : cases) {
        const RunResult run = runWith(c.script);
        EXPECT_EQ(run.exitCode, 1) << c.script << "\n" << run.log;
        EXPECT_NE(run.log.find(c.says), std::string::npos) << c.script << "\n" << run.log;
    }
}

}  // namespace
}  // namespace hostsim
