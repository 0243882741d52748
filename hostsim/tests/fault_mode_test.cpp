// Fault mode: the nth host call after arming fails and does nothing; a failed getter leaves poison
// that the host recognises when it comes back; calls that cannot fail are no fault points. And
// the message boxes a plug-in shows are recorded and answered OK.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "host.h"
#include "test_support.h"

namespace hostsim {
namespace {

// Arms a simulated host so that one chosen call fails, then checks what the caller is left with:
// an error code, an unchanged document and out-values that cannot pass for real ones. The fixture
// owns the host and the suites taken from it, so all calls of a test run against the same document
// and the same counters. A test arms the host with a call number, makes its calls, disarms, and
// then reads the host's records. Message boxes are tested apart from the fixture, in a host of
// their own, by calling the Windows function directly.
class FaultPoints : public ::testing::Test {
public:
    // The order matters to the tests: layer 0 holds the path first and the text second, so the
    // first child is the path and its sibling is the text. The second layer is there to be
    // counted.
    void SetUp() override {
        Document document;
        Layer layer = makeLayer(u"art", {makePath({{10, -10}, {50, -10}, {50, -50}}, true)});
        layer.art.push_back(makePointText({20, -60}, u"text"));
        document.layers = {layer, makeLayer(u"other")};
        host.setDocument(document);
    }

    // Goes through GetNthLayer, itself a fault point, so under an armed host it takes a number
    // like any other call. If that call fails, the handle returned is whatever the failure left.
    AILayerHandle layerAt(int index) {
        AILayerHandle handle = nullptr;
        layers->GetNthLayer(index, &handle);
        return handle;
    }

    // Makes three host calls on the way down from layer to group to first child. Call it before
    // arming, or these calls use up the count meant for the call under test.
    AIArtHandle firstArt() {
        AIArtHandle group = nullptr, first = nullptr;
        art->GetFirstArtOfLayer(layerAt(0), &group);
        art->GetArtFirstChild(group, &first);
        return first;
    }

    // Members are built in this order and destroyed in reverse: the suites need a living host, and
    // the pointers below need the suite set.
    Host host{2021};
    testing::SuiteSet suites{host};
    const AILayerSuite* layers = suites.get<AILayerSuite>(kAILayerSuite);
    const AIMatchingArtSuite* matching = suites.get<AIMatchingArtSuite>(kAIMatchingArtSuite);
    const AIMdMemorySuite* memory = suites.get<AIMdMemorySuite>(kAIMdMemorySuite);
    const AIArtSuite* art = suites.get<AIArtSuite>(kAIArtSuite);
    const AIPathSuite* paths = suites.get<AIPathSuite>(kAIPathSuite);
    const AIShapeConstructionSuite* shapes =
        suites.get<AIShapeConstructionSuite>(kAIShapeConstructionSuite);
    const AIUnicodeStringSuite9* strings = suites.get<AIUnicodeStringSuite9>(kAIUnicodeStringSuite);
    const AITextFrameSuite* text = suites.get<AITextFrameSuite>(kAITextFrameSuite);
    const ATETextRangeSuite* ranges = suites.get<ATETextRangeSuite>(kATETextRangeSuite);
    const AIContextSuite* contexts = suites.get<AIContextSuite>(kAIContextSuite);
    const AIActionManagerSuite* actions = suites.get<AIActionManagerSuite>(kAIActionManagerSuite);
    const AICommandManagerSuite* commands =
        suites.get<AICommandManagerSuite>(kAICommandManagerSuite);
    const AIMenuSuite* menus = suites.get<AIMenuSuite>(kAIMenuSuite);
};

TEST_F(FaultPoints, CountsEveryCallThatCanFailAndFailsTheNthDoingNothing) {
    AIUnicodeStringHolder title{};
    // Zero counts calls without failing one, since the first call is number 1. This gives the list
    // of fault points to compare below.
    host.armFaults(0);
    int32_t count = 0;
    EXPECT_EQ(layers->CountLayers(&count), kAINoErr);
    // The argument is evaluated first, so GetNthLayer is recorded ahead of GetLayerTitle.
    ASSERT_EQ(layers->GetLayerTitle(layerAt(0), &title), kAINoErr);
    // A length and a void release cannot say they failed: no fault points.
    const uint16_t* units = nullptr;
    strings->UTF_16(&title, &units);
    strings->Length(&title);
    EXPECT_EQ(strings->Destroy(&title), kAINoErr);
    host.disarmFaults();
    layers->CountLayers(&count);  // not counted any more
    // Seven calls were made in all, but four are listed, in call order: UTF_16 and Length are no
    // fault points, and the last CountLayers came after disarming.
    const std::vector<std::string> expected = {
        "AI Layer Suite CountLayers", "AI Layer Suite GetNthLayer", "AI Layer Suite GetLayerTitle",
        "AI Unicode String Suite Destroy"};
    EXPECT_EQ(host.faultPoints(), expected);
    EXPECT_FALSE(host.injectedFault().has_value());

    // The second call fails: the layer is not inserted, and the calls around it work.
    host.armFaults(2);
    AILayerHandle made = nullptr;
    // This is call 1 after arming, InsertLayer is call 2 and CountLayers call 3, so moving this
    // line above the arming would make CountLayers the one that fails.
    const AILayerHandle top = layerAt(0);
    EXPECT_EQ(layers->InsertLayer(top, kAIPlaceAbove, &made), kInjectedFaultErr);
    EXPECT_EQ(layers->CountLayers(&count), kAINoErr);
    host.disarmFaults();
    // SetUp made two layers; an insert that had gone through would give three.
    EXPECT_EQ(count, 2);
    // The name of the failed call outlives disarming, so it can be read after the calls are over.
    EXPECT_EQ(host.injectedFault().value_or(""), "AI Layer Suite InsertLayer");
    EXPECT_EQ(host.counters().badCalls.size(), 0u);  // a failed call is no fault of the plug-in's
}

TEST_F(FaultPoints, FailedGettersLeaveValuesThatAreNeverRight) {
    const AIArtHandle path = firstArt();
    // Arming starts the count afresh, so 1 means the very next call, even with no disarming in
    // between.
    host.armFaults(1);
    AIRealRect bounds{};
    EXPECT_EQ(art->GetArtBounds(path, &bounds), kInjectedFaultErr);
    // The rectangle began as zeros, so a NaN here was written by the failed call. NaN is unequal
    // even to itself, hence isnan and not a comparison.
    EXPECT_TRUE(std::isnan(bounds.left) && std::isnan(bounds.bottom));
    host.armFaults(1);
    int16_t segments = 0;
    EXPECT_EQ(paths->GetPathSegmentCount(path, &segments), kInjectedFaultErr);
    // That is 23130 segments, while the path has three: a caller that ignores the error gets a
    // count that is plainly wrong, not a zero that looks like an empty path.
    EXPECT_EQ(segments, 0x5A5A);
    host.armFaults(1);
    // Starts as the right answer, so a failing call that left the variable alone would be caught
    // by the check below.
    int16_t type = kAIPathArt;
    EXPECT_EQ(art->GetArtType(path, &type), kInjectedFaultErr);
    EXPECT_NE(type, kAIPathArt);
    host.armFaults(1);
    AIPathSegment anchors[2] = {};
    EXPECT_EQ(paths->GetPathSegments(path, 0, 2, anchors), kInjectedFaultErr);
    // Looks at the second of the two segments asked for, to show that the poison reaches past the
    // first element.
    EXPECT_TRUE(std::isnan(anchors[1].out.v));
    host.disarmFaults();
    EXPECT_EQ(host.counters().badCalls.size(), 0u);
}

// A getter made to fail, then a call given what it left behind.
struct PoisonCase {
    // Labels the case in test output and must also appear in the host's record of the misuse.
    const char* getter;
    // A piece of that record: the call that was given the poison and the kind of argument it was.
    const char* use;
    // Gets the fixture itself, so the cases share one host and document. A case must cause exactly
    // one poisoned use and leave the host disarmed for the next.
    std::function<void(FaultPoints&)> run;
};

// Each case arms, calls the getter, disarms and only then uses the result, so the use is judged by
// its argument alone. The loop then looks for one new record naming the use and the getter behind
// it.
TEST_F(FaultPoints, AHandleLeftByAFailedGetterIsRefusedAndCounted) {
    const PoisonCase cases[] = {
        {"GetNthLayer", "SetCurrentLayer: layer handle",
         [](FaultPoints& t) {
             AILayerHandle layer = nullptr;
             t.host.armFaults(1);
             t.layers->GetNthLayer(0, &layer);
             t.host.disarmFaults();
             EXPECT_EQ(t.layers->SetCurrentLayer(layer), kAIBadParameterErr);
         }},
        {"GetArtFirstChild", "GetArtType: art handle",
         [](FaultPoints& t) {
             AIArtHandle group = nullptr, child = nullptr;
             // Fetched before arming, so that the one failure falls on GetArtFirstChild.
             t.art->GetFirstArtOfLayer(t.layerAt(0), &group);
             t.host.armFaults(1);
             t.art->GetArtFirstChild(group, &child);
             t.host.disarmFaults();
             int16_t type = 0;
             t.art->GetArtType(child, &type);
         }},
        {"GetSelectedArt", "GetArtType: art handle",
         [](FaultPoints& t) {
             AIArtHandle** selected = nullptr;
             int32_t count = 0;
             t.layers->SelectArtOnLayer(t.layerAt(0));
             t.host.armFaults(1);
             t.matching->GetSelectedArt(&selected, &count);
             t.host.disarmFaults();
             int16_t type = 0;
             // The array can be read; what is in it is poison, as many as the count says.
             ASSERT_GT(count, 0);
             // The out-value is a pointer to the array's pointer, hence the double step. Taking
             // the last entry checks that the poison runs to the end of the count.
             t.art->GetArtType((*selected)[count - 1], &type);
             // Undoes the selection, because later cases work on the same document.
             t.matching->DeselectAll();
         }},
        {"GetSelectedArt", "MdMemoryDisposeHandle: art array",
         [](FaultPoints& t) {
             AIArtHandle** selected = nullptr;
             int32_t count = 0;
             t.host.armFaults(1);
             t.matching->GetSelectedArt(&selected, &count);
             t.host.disarmFaults();
             // Here the array's own handle is the poison, not an entry in it: giving it back is
             // recorded as well.
             t.memory->MdMemoryDisposeHandle(selected);
         }},
        {"GetLayerTitle", "Destroy: string",
         [](FaultPoints& t) {
             AIUnicodeStringHolder title{};
             t.host.armFaults(2);  // GetNthLayer, then GetLayerTitle
             t.layers->GetLayerTitle(t.layerAt(0), &title);
             t.host.disarmFaults();
             // Destroying an empty holder succeeds with no fault, so an empty one here would hide
             // that the error was ignored.
             EXPECT_NE(title.object, nullptr);
             t.strings->Destroy(&title);
         }},
        {"Initialize", "GetLayerByTitle: string",
         [](FaultPoints& t) {
             AIUnicodeStringHolder title{};
             t.host.armFaults(1);
             t.strings->Initialize(&title, "art", 3, kAIPlatformEncoding);
             t.host.disarmFaults();
             AILayerHandle layer = nullptr;
             t.layers->GetLayerByTitle(&layer, &title);
         }},
        {"NewRect", "SetPathSegmentSelected: art handle",
         [](FaultPoints& t) {
             AIArtHandle rect = nullptr;
             t.host.armFaults(1);
             t.shapes->NewRect(-10, 10, -20, 20, 0, &rect);
             t.host.disarmFaults();
             // The layer still has just the path and the text from SetUp.
             EXPECT_EQ(t.host.document().layers[0].art.size(), 2u);  // nothing made
             t.paths->SetPathSegmentSelected(rect, 0, 0);
         }},
        {"GetATETextRange", "Release: text range",
         [](FaultPoints& t) {
             AIArtHandle group = nullptr, first = nullptr, label = nullptr;
             t.art->GetFirstArtOfLayer(t.layerAt(0), &group);
             t.art->GetArtFirstChild(group, &first);
             // The text is the path's sibling, and a text range is asked of it. The walk is done
             // before arming.
             t.art->GetArtSibling(first, &label);
             ATETextRangeRef range = nullptr;
             t.host.armFaults(1);
             t.text->GetATETextRange(label, &range);
             t.host.disarmFaults();
             t.ranges->Release(range);
         }},
        {"PushAppContext", "PopAppContext: app context",
         [](FaultPoints& t) {
             AIAppContextHandle context = nullptr;
             t.host.armFaults(1);
             t.contexts->PushAppContext(t.host.pluginRef(), &context);
             t.host.disarmFaults();
             t.contexts->PopAppContext(context);
         }},
        {"AINewActionParamValue", "AIDeleteActionParamValue: parameter block",
         [](FaultPoints& t) {
             AIActionParamValueRef block = nullptr;
             t.host.armFaults(1);
             t.actions->AINewActionParamValue(&block);
             t.host.disarmFaults();
             t.actions->AIDeleteActionParamValue(block);
         }},
        {"GetCommandIDFromName", "InvokeMenuAction: command id",
         [](FaultPoints& t) {
             uint32_t command = 0;
             t.host.armFaults(1);
             t.commands->GetCommandIDFromName("compoundPath", &command);
             t.host.disarmFaults();
             // A command id is a plain number, not a pointer, yet the host still recognises the
             // poisoned one.
             t.menus->InvokeMenuAction(command);
         }},
    };
    for (const PoisonCase& c : cases) {
        SCOPED_TRACE(c.getter);
        // Records pile up over the cases, so each is measured against the size before it ran.
        const size_t before = host.counters().poisonedHandleUses.size();
        c.run(*this);
        const std::vector<std::string>& uses = host.counters().poisonedHandleUses;
        // Must stop the test on failure, since back() below needs a record to read. It also
        // catches a case whose own assertion left its lambda early.
        ASSERT_EQ(uses.size(), before + 1);
        EXPECT_NE(uses.back().find(c.use), std::string::npos) << uses.back();
        EXPECT_NE(uses.back().find(std::string("failed ")), std::string::npos) << uses.back();
        EXPECT_NE(uses.back().find(c.getter), std::string::npos) << uses.back();
    }
    // Poisoned uses reach the host's overall fault text too, unlike the injected failures
    // themselves, which are not held against the plug-in.
    EXPECT_NE(host.faults().find("handle used after a failed getter"), std::string::npos);
}

// --- Message boxes ------------------------------------------------------------------------------

TEST(MessageBoxes, AreRecordedAndAnsweredOkAndMustBeOwnedByThePanel) {
    Host host(2021);
    testing::SuiteSet suites(host);
    const auto* strings = suites.get<AIUnicodeStringSuite9>(kAIUnicodeStringSuite);
    const auto* panels = suites.get<AIPanelSuite4>(kAIPanelSuite);
    AIPanelRef panel = nullptr;
    {
        // One string is passed twice to Create, and its scope ends before the panel is used.
        testing::HostString id(strings, "Tarnis", kAIPlatformEncoding);
        const AISize size{115, 40};
        ASSERT_EQ(panels->Create(host.pluginRef(), id.get(), id.get(), 3, &size, 1, nullptr,
                                 nullptr, &panel),
                  kAINoErr);
    }
    AIPlatformWindow window = nullptr;
    panels->GetPlatformWindow(panel, &window);
    ASSERT_NE(window, nullptr);

    // Returns IDOK with nobody at the screen, so a run that shows a box does not hang waiting for
    // a click.
    EXPECT_EQ(MessageBoxA(static_cast<HWND>(window),
                          "The cutting job was not written: the cut layer could not be read.",
                          "Tarnis", MB_OK | MB_ICONWARNING),
              IDOK);
    ASSERT_EQ(host.messageBoxes().size(), 1u);
    EXPECT_EQ(host.messageBoxes()[0].caption, "Tarnis");
    EXPECT_EQ(host.messageBoxes()[0].text,
              "The cutting job was not written: the cut layer could not be read.");
    EXPECT_TRUE(host.messageBoxes()[0].ownedByPanel);
    EXPECT_EQ(host.counters().badCalls.size(), 0u);

    // Without an owner it could open behind the host's window.
    EXPECT_EQ(MessageBoxA(nullptr, "no owner", "Tarnis", MB_OK | MB_ICONWARNING), IDOK);
    ASSERT_EQ(host.messageBoxes().size(), 2u);
    EXPECT_FALSE(host.messageBoxes().back().ownedByPanel);
    // The fault ends with the box's own text, which tells which box had no owner.
    EXPECT_NE(host.faults().find("a message box not owned by the panel's window: no owner"),
              std::string::npos)
        << host.faults();
    panels->Destroy(panel);
}

}  // namespace
}  // namespace hostsim
