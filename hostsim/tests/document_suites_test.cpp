// The document suites as the plug-in uses them: layers and selection, path segments, shapes,
// point text, the compound path command and the save action; the setup and style records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "host.h"
#include "test_support.h"

namespace hostsim {
namespace {

// Calls the host through the function tables a plug-in gets and compares the outcome with the
// host's own document model. Each test starts with a new host and three empty layers, the middle
// one current, which is where new shapes land unless the test changes that. Tests that need
// special geometry write it straight into the model and then fetch handles to it. At the end the
// suites are released and the host must have recorded no fault, unless the test declared one, so a
// test that makes a bad call on purpose has to look for its message.
class DocumentSuites : public ::testing::Test {
protected:
    // Runs after the member initialisers, so the suites are already acquired when the document is
    // put in. Many tests rely on currentLayer 1, since they look for new art in layers[1].
    void SetUp() override {
        Document document;
        document.width = 595.28;
        document.height = 841.89;
        document.layers = {makeLayer(u"top"), makeLayer(u"middle"), makeLayer(u"bottom")};
        document.currentLayer = 1;
        host.setDocument(document);
    }

    // The handle of the layer at an index, as the plug-in gets it.
    AILayerHandle layerAt(int index) {
        AILayerHandle handle = nullptr;
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and can't be
        // used in a function that returns one. After a failure the caller goes on with whatever
        // the handle holds, null if the call wrote nothing.
        EXPECT_EQ(layers->GetNthLayer(index, &handle), kAINoErr);
        return handle;
    }

    // Takes its edges in the order top, left, bottom, right. With y growing upwards the top is the
    // larger number: rect(-10, 20, -30, 40) covers x from 20 to 40 and y from -30 to -10. The path
    // goes on top of the current layer's art.
    AIArtHandle rect(double top, double left, double bottom, double right) {
        AIArtHandle made = nullptr;
        EXPECT_EQ(shapes->NewRect(top, left, bottom, right, 0, &made), kAINoErr);
        return made;
    }

    std::vector<AIArtHandle> selectedArt() {
        AIArtHandle** matches = nullptr;
        int32_t count = 0;
        EXPECT_EQ(matching->GetSelectedArt(&matches, &count), kAINoErr);
        // The result is a pointer to a pointer to the array, and it may be null when nothing is
        // selected; two null ends then make an empty vector.
        std::vector<AIArtHandle> result(matches ? *matches : nullptr,
                                        matches ? *matches + count : nullptr);
        // The caller has to dispose of the list, and may do so here because the handles have
        // already been copied into the vector.
        if (matches) memory->MdMemoryDisposeHandle(matches);
        return result;
    }

    // A top-level object of the middle layer, as the plug-in gets it.
    AIArtHandle artAt(size_t index) {
        AIArtHandle handle = nullptr, group = nullptr;
        art->GetFirstArtOfLayer(layerAt(1), &group);
        // The layer's art hangs below one group art, whose first child is the bottom object, so
        // index 0 here matches layers[1].art[0]. Each step to the next sibling moves one object
        // up.
        art->GetArtFirstChild(group, &handle);
        for (size_t i = 0; i < index; ++i) art->GetArtSibling(handle, &handle);
        return handle;
    }

    // A test that provokes a fault on purpose says which.
    void expectFault(const std::string& piece) {
        const std::string faults = host.faults();
        EXPECT_NE(faults.find(piece), std::string::npos) << faults;
        // This switches off the check for an empty fault list in TearDown, so a second, unplanned
        // fault would go unnoticed. Tests that care also compare the number of badCalls.
        faultExpected = true;
    }

    void TearDown() override {
        // Releasing comes before the check, so that a fault recorded during the release is seen as
        // well.
        suites.releaseAll();
        if (!faultExpected) {
            EXPECT_EQ(host.faults(), "");
        }
    }

    bool faultExpected = false;

    // Members are initialised in the order they are declared: the host first, then the suite set
    // that refers to it, then the pointers taken from that set. Moving one of them up would use an
    // object before it exists.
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
    const AIMenuSuite* menus = suites.get<AIMenuSuite>(kAIMenuSuite);
    const AICommandManagerSuite* commands =
        suites.get<AICommandManagerSuite>(kAICommandManagerSuite);
};

TEST_F(DocumentSuites, LayerTitlesGoThroughThePlatformCodePage) {
    // The title below is given as bytes of code page 936, two for each of its three characters;
    // under another code page they would decode to something else.
    if (GetACP() != 936) GTEST_SKIP() << "needs Wine's ANSI code page 936 (LC_ALL=zh_CN.UTF-8)";
    const char cutLayerGbk[] = "\xC7\xD0\xB8\xEE\xB2\xE3";  // 切割层 in code page 936
    testing::HostString title(strings, cutLayerGbk, kAIPlatformEncoding);
    ASSERT_EQ(layers->SetLayerTitle(layerAt(0), title.get()), kAINoErr);
    AILayerHandle found = nullptr;
    EXPECT_EQ(layers->GetLayerByTitle(&found, title.get()), kAINoErr);
    EXPECT_EQ(found, layerAt(0));
    EXPECT_EQ(host.document().layers[0].title, u"切割层");

    AIUnicodeStringHolder read{};
    ASSERT_EQ(layers->GetLayerTitle(layerAt(0), &read), kAINoErr);
    const uint16_t* units = nullptr;
    ASSERT_EQ(strings->UTF_16(&read, &units), 3u);
    // The string is built from the returned count, so it needs no terminator, and it is copied
    // before Destroy, so the test doesn't depend on the pointer outliving the holder.
    EXPECT_EQ(std::u16string(units, units + 3), u"切割层");
    strings->Destroy(&read);
    EXPECT_EQ(read.object, nullptr);

    testing::HostString missing(strings, "no such layer");
    // The variable still holds layer 0 from the search above, so finding null afterwards shows
    // that a failed search clears its result.
    EXPECT_EQ(layers->GetLayerByTitle(&found, missing.get()), kNoSuchObjectErr);
    EXPECT_EQ(found, nullptr);
}

TEST_F(DocumentSuites, InsertAndDeleteLayersKeepTheCurrentOne) {
    // This handle is used throughout while the layer's index moves from 1 to 2 and then to 3, so
    // the test also shows that a handle follows its layer and not a position.
    AILayerHandle middle = layerAt(1), made = nullptr;
    ASSERT_EQ(layers->InsertLayer(middle, kAIPlaceAbove, &made), kAINoErr);
    EXPECT_EQ(layerAt(1), made);  // just above "middle"
    AILayerHandle current = nullptr;
    layers->GetCurrentLayer(&current);
    EXPECT_EQ(current, middle);  // a new layer does not become current

    // The order is now top, the new layer, middle, bottom, so a layer placed below middle gets
    // index 3. The variable is reused and from here on names this second layer.
    ASSERT_EQ(layers->InsertLayer(middle, kAIPlaceBelow, &made), kAINoErr);
    EXPECT_EQ(layerAt(3), made);
    AILayerHandle topmost = nullptr;
    ASSERT_EQ(layers->InsertLayer(nullptr, kAIPlaceAboveAll, &topmost), kAINoErr);
    EXPECT_EQ(layerAt(0), topmost);
    // Deleting the current layer makes the one below it current.
    ASSERT_EQ(layers->DeleteLayer(middle), kAINoErr);
    // Before the deletion there were six layers: topmost, top, the first new one, middle, the
    // second new one, bottom. The second new one lay just below middle, so it takes over as
    // current, and five remain.
    layers->GetCurrentLayer(&current);
    EXPECT_EQ(current, made);
    int32_t count = 0;
    layers->CountLayers(&count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(layers->SetCurrentLayer(middle), kAIBadParameterErr);
    expectFault("SetCurrentLayer: layer used after it was disposed of");
}

TEST_F(DocumentSuites, LayerStatesReadBackWhatWasSet) {
    using Get = AIErr (*)(AILayerHandle, AIBoolean*);
    using Set = AIErr (*)(AILayerHandle, AIBoolean);
    struct Case {
        const char* state;
        Get get;
        Set set;
        bool Layer::*flag;  // null: the layers list's selection, not in the document
    };
    // The suite's entries are plain function pointers, so one loop can run all four pairs. A row
    // with a member pointer is also checked against the model, which catches a getter and setter
    // that agree with each other but not with the document.
    const Case cases[] = {
        {"visible", layers->GetLayerVisible, layers->SetLayerVisible, &Layer::visible},
        {"editable", layers->GetLayerEditable, layers->SetLayerEditable, &Layer::editable},
        {"printed", layers->GetLayerPrinted, layers->SetLayerPrinted, &Layer::printable},
        {"selected", layers->GetLayerSelected, layers->SetLayerSelected, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        for (AIBoolean on : {0, 1}) {
            ASSERT_EQ(c.set(layerAt(2), on), kAINoErr);
            // Starts at a value that is neither 0 nor 1, so a getter that reports success without
            // writing its result is caught.
            AIBoolean read = 7;
            ASSERT_EQ(c.get(layerAt(2), &read), kAINoErr);
            EXPECT_EQ(read, on);
            if (c.flag) {
                EXPECT_EQ(host.document().layers[2].*c.flag, on != 0);
            }
        }
        // The neighbour keeps its own state.
        AIBoolean neighbour = 7;
        c.get(layerAt(1), &neighbour);
        // The three flags kept in the document start out on for a new layer, while selection in
        // the layers list starts out off.
        EXPECT_EQ(neighbour, c.flag ? 1 : 0);
    }
}

TEST_F(DocumentSuites, SelectionFollowsLayerStatesAndPaintOrder) {
    // Both go to the middle layer, a below b. The third rectangle is made after the switch to
    // layer 0 and so lies on the top layer.
    AIArtHandle a = rect(0, 0, -10, 10), b = rect(0, 20, -10, 30);
    EXPECT_TRUE(selectedArt().empty());  // new art is not selected
    layers->SetCurrentLayer(layerAt(0));
    AIArtHandle onTop = rect(0, 40, -10, 50);

    struct Case {
        const char* name;
        bool editable, visible;
        std::vector<AIArtHandle> selected;
    };
    // Only the middle layer's state changes from row to row. The top layer stays selectable, so
    // its rectangle is expected each time, last in the list because its layer is the uppermost.
    const Case cases[] = {
        {"editable and visible", true, true, {a, b, onTop}},
        {"locked", false, true, {onTop}},
        {"hidden", true, false, {onTop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row selected; otherwise a and b could still carry their mark
        // from the first row when the layer is locked or hidden.
        matching->DeselectAll();
        layers->SetLayerEditable(layerAt(1), c.editable);
        layers->SetLayerVisible(layerAt(1), c.visible);
        layers->SelectArtOnLayer(layerAt(1));
        layers->SelectArtOnLayer(layerAt(0));
        // Bottom layer first, within a layer bottom object first.
        EXPECT_EQ(selectedArt(), c.selected);
    }
    // The last row left the layer editable but hidden, so making it visible again is enough to let
    // its art be selected.
    layers->SetLayerVisible(layerAt(1), 1);
    layers->SelectArtOnLayer(layerAt(1));
    layers->DeselectArtOnLayer(layerAt(0));
    EXPECT_EQ(selectedArt(), (std::vector<AIArtHandle>{a, b}));
}

// The middle layer holds, bottom first: a path, a group of (a path, a compound path of two paths),
// and a path.
void putNestedArt(Document& document) {
    // Built from the inside out, because a container takes a copy of what is put into it: later
    // changes to the local compound would not reach the group.
    Art compound;
    compound.kind = ArtKind::compoundPath;
    compound.children = {makePath({{0, 0}, {1, 0}, {1, -1}}, true),
                         makePath({{2, 0}, {3, 0}, {3, -1}}, true)};
    Art group;
    group.kind = ArtKind::group;
    group.children = {makePath({{0, 0}, {5, 5}}, false), compound};
    document.layers[1].art = {makePath({{0, 0}, {1, 1}}, false), group,
                              makePath({{0, 0}, {2, 2}}, false)};
}

TEST_F(DocumentSuites, SelectionListsEveryLevelContainerFirst) {
    putNestedArt(host.document());
    // The names stand for the objects in the order of the expected list. It goes depth first: a
    // container, then its contents from the bottom up, then the container's next sibling.
    AIArtHandle bottom = artAt(0), group = artAt(1), top = artAt(2);
    AIArtHandle inGroup = nullptr, compound = nullptr, first = nullptr, second = nullptr;
    art->GetArtFirstChild(group, &inGroup);
    art->GetArtSibling(inGroup, &compound);
    art->GetArtFirstChild(compound, &first);
    art->GetArtSibling(first, &second);

    layers->SelectArtOnLayer(layerAt(1));
    EXPECT_EQ(selectedArt(),
              (std::vector<AIArtHandle>{bottom, group, inGroup, compound, first, second, top}));

    // An object selected on its own inside a container comes without the container.
    matching->DeselectAll();
    EXPECT_TRUE(selectedArt().empty());
    // The first index is the group, the next its compound path and the last that path's second
    // member, so this marks the object held in "second". The mark is set by hand because the layer
    // call would select all the art.
    host.document().layers[1].art[1].children[1].children[1].selected = true;
    EXPECT_EQ(selectedArt(), (std::vector<AIArtHandle>{second}));

    // Each object's parent chain leads to the layer's group art, whose parent is null.
    AIArtHandle layerGroup = nullptr, parent = nullptr;
    art->GetFirstArtOfLayer(layerAt(1), &layerGroup);
    // Each pair is one step up, from the innermost path through both containers to the layer's
    // group art and then to null.
    const std::pair<AIArtHandle, AIArtHandle> parents[] = {
        {second, compound}, {compound, group}, {group, layerGroup}, {layerGroup, nullptr}};
    for (const auto& [child, expected] : parents) {
        ASSERT_EQ(art->GetArtParent(child, &parent), kAINoErr);
        EXPECT_EQ(parent, expected);
    }
}

TEST_F(DocumentSuites, DisposingAContainerDisposesItsContents) {
    putNestedArt(host.document());
    // All handles are taken while the objects exist, so that they can be used after the disposal
    // of their containers.
    AIArtHandle group = artAt(1), inGroup = nullptr, compound = nullptr, member = nullptr;
    art->GetArtFirstChild(group, &inGroup);
    art->GetArtSibling(inGroup, &compound);
    art->GetArtFirstChild(compound, &member);

    ASSERT_EQ(art->DisposeArt(compound), kAINoErr);
    // The group held a path and the compound path, so one child is left: disposing of a container
    // removes its contents but not its siblings.
    EXPECT_EQ(host.document().layers[1].art[1].children.size(), 1u);
    // A plug-in that deletes each listed object disposes of the member a second time.
    EXPECT_EQ(art->DisposeArt(member), kAIBadParameterErr);
    expectFault("DisposeArt: art used after it was disposed of");
    int16_t type = 0;
    EXPECT_EQ(art->GetArtType(compound, &type), kAIBadParameterErr);
    expectFault("GetArtType: art used after it was disposed of");

    // A deleted layer takes its art with it.
    AIArtHandle bottom = artAt(0);
    ASSERT_EQ(layers->DeleteLayer(layerAt(1)), kAINoErr);
    AIRealRect bounds{};
    EXPECT_EQ(art->GetArtBounds(bottom, &bounds), kAIBadParameterErr);
    expectFault("GetArtBounds: art used after it was disposed of");
    // One fault each for the member, the compound path and the deleted layer's path. The two
    // disposals that succeeded must not have added any.
    EXPECT_EQ(host.counters().badCalls.size(), 3u) << host.faults();
}

// Every handle keeps leading to its own object while objects before it, around it or above it
// come and go, by the suites or by hand; the objects are told apart by their left edges.
TEST_F(DocumentSuites, HandlesFollowTheirObjectsAsTheDocumentChanges) {
    // An open path of two anchors, from (left, 0) to (left + 1, -1). Its left bound is the number
    // passed in, which then serves as the object's name in the checks.
    const auto square = [](double left) { return makePath({{left, 0}, {left + 1, -1}}, false); };
    Art group;
    group.kind = ArtKind::group;
    // The bounds of a group take in all its members, so its left edge is the smaller of 110 and
    // 100. Disposing of the first member therefore leaves the group's value at 100.
    group.children = {square(110), square(100)};  // the group's left edge is its last one's
    host.document().layers[1].art = {square(0), square(10), group, square(20)};
    host.document().layers[0].art = {square(200)};
    AIArtHandle first = artAt(0), second = artAt(1), grouped = artAt(2), last = artAt(3);
    AIArtHandle inner = nullptr, innerLast = nullptr;
    art->GetArtFirstChild(grouped, &inner);
    art->GetArtSibling(inner, &innerLast);

    const auto leftOf = [&](AIArtHandle handle) {
        AIRealRect bounds{};
        EXPECT_EQ(art->GetArtBounds(handle, &bounds), kAINoErr);
        return bounds.left;
    };
    // Run after each change with the same expected values. Besides the bounds it checks one parent
    // and one sibling link, so a handle that leads to the right object but has lost its place in
    // the tree fails too.
    const auto expectInPlace = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(leftOf(first), 0);
        EXPECT_EQ(leftOf(grouped), 100);
        EXPECT_EQ(leftOf(last), 20);
        EXPECT_EQ(leftOf(innerLast), 100);
        AIArtHandle parent = nullptr, next = nullptr;
        art->GetArtParent(innerLast, &parent);
        EXPECT_EQ(parent, grouped);
        art->GetArtSibling(grouped, &next);
        EXPECT_EQ(next, last);
    };

    // This object lies between the first path and the group, so the group and the last path each
    // move down one index while the first stays put.
    ASSERT_EQ(art->DisposeArt(second), kAINoErr);
    expectInPlace("an earlier sibling disposed of");
    ASSERT_EQ(art->DisposeArt(inner), kAINoErr);
    expectInPlace("an earlier member of the group disposed of");

    // Inserting at the front shifts every object by one index and may move the whole vector in
    // memory, so neither a position nor an address can identify an object across this line.
    host.document().layers[1].art.insert(host.document().layers[1].art.begin(), square(-10));
    expectInPlace("an object put below them by hand");
    AIArtHandle added = artAt(0);
    EXPECT_EQ(leftOf(added), -10);

    // A copy made by hand gets a handle of its own, even when it is made through a reference
    // taken before the last call.
    Document& held = host.document();
    EXPECT_EQ(leftOf(added), -10);
    held.layers[1].art.push_back(held.layers[1].art[0]);
    // The layer now holds, from the bottom: the added path, the first path, the group, the last
    // path and the copy, which puts the copy at index 4.
    AIArtHandle copy = artAt(4);
    EXPECT_NE(copy, added);
    EXPECT_EQ(leftOf(copy), -10);
    // Takes out the original while its copy stays. The copy's handle must still find the object
    // with left edge -10, and the original's handle must not slide over to it.
    held.layers[1].art.erase(held.layers[1].art.begin());
    expectInPlace("an object taken out by hand");
    EXPECT_EQ(leftOf(copy), -10);

    // The middle layer moves to index 0 with this, so layerAt(1) and artAt would now look at
    // another layer. The checks below use only handles fetched earlier.
    ASSERT_EQ(layers->DeleteLayer(layerAt(0)), kAINoErr);
    expectInPlace("the layer above deleted");
    EXPECT_TRUE(host.counters().badCalls.empty()) << host.faults();

    int16_t type = 0;
    // The two dead handles fail in different ways. This object was erased from the model by hand,
    // so the host only finds that the handle leads nowhere; the other was disposed of through the
    // suite, which the host remembers and reports as such.
    EXPECT_EQ(art->GetArtType(added, &type), kNoSuchObjectErr);
    expectFault("GetArtType: unknown art handle");
    EXPECT_EQ(art->GetArtType(second, &type), kAIBadParameterErr);
    expectFault("GetArtType: art used after it was disposed of");
    EXPECT_EQ(host.counters().badCalls.size(), 2u) << host.faults();
}

TEST_F(DocumentSuites, ALockedOrHiddenCurrentLayerTakesNoNewArt) {
    layers->SetLayerEditable(layerAt(1), 0);
    AIArtHandle made = nullptr;
    EXPECT_EQ(shapes->NewRect(0, 0, -1, 1, 0, &made), kAIBadParameterErr);
    // Unlocked again before it is hidden, so that each refusal has a single cause. No fault is
    // announced in this test, so TearDown also checks that the host refuses without recording one.
    layers->SetLayerEditable(layerAt(1), 1);
    layers->SetLayerVisible(layerAt(1), 0);
    const AIRealPoint from{0, 0}, to{1, 1};
    EXPECT_EQ(shapes->NewLinePoint(&from, &to, &made), kAIBadParameterErr);
    EXPECT_TRUE(host.document().layers[1].art.empty());
}

// GetPathBezier's last index is not the closing cubic: an open path wraps round to its first
// anchor, a closed one gives four equal points, as the host's header documents.
TEST_F(DocumentSuites, PathBeziersRunFromAnchorToAnchorAndTheLastIndexIsTheHosts) {
    Art open = makePath({{0, 0}, {10, 0}, {10, -10}}, false);
    open.anchors[1].in = {5, 1};
    open.anchors[1].out = {12, 2};
    // The closed path is a copy that differs only in its flag, so different results at the same
    // index come from the flag alone.
    Art closed = open;
    closed.closed = true;
    host.document().layers[1].art = {open, closed};
    AIArtHandle openHandle = artAt(0), closedHandle = artAt(1);

    struct Case {
        AIArtHandle path;
        int16_t segment;
        AIErr result;
        AIRealBezier bezier;
    };
    // Segment j takes its first control point from the out of anchor j and its second from the in
    // of the next anchor: segment 0 ends with (5, 1) and (10, 0), and segment 1 starts with (10,
    // 0) and (12, 2). Index 3 equals the number of anchors and is the first one past the end.
    const Case cases[] = {
        {openHandle, 0, kAINoErr, {{0, 0}, {0, 0}, {5, 1}, {10, 0}}},
        {openHandle, 1, kAINoErr, {{10, 0}, {12, 2}, {10, -10}, {10, -10}}},
        {openHandle, 2, kAINoErr, {{10, -10}, {10, -10}, {0, 0}, {0, 0}}},
        {closedHandle, 1, kAINoErr, {{10, 0}, {12, 2}, {10, -10}, {10, -10}}},
        {closedHandle, 2, kAINoErr, {{10, -10}, {10, -10}, {10, -10}, {10, -10}}},
        {closedHandle, 3, kAIBadParameterErr, {}},
        {closedHandle, -1, kAIBadParameterErr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("segment " + std::to_string(c.segment));
        AIRealBezier bezier{};
        ASSERT_EQ(paths->GetPathBezier(c.path, c.segment, &bezier), c.result);
        // A refused call promises nothing about the record, so its contents are compared only
        // after success.
        if (c.result != kAINoErr) continue;
        const AIRealPoint got[] = {bezier.p0, bezier.p1, bezier.p2, bezier.p3};
        const AIRealPoint want[] = {c.bezier.p0, c.bezier.p1, c.bezier.p2, c.bezier.p3};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(got[i].h, want[i].h) << "p" << i;
            EXPECT_EQ(got[i].v, want[i].v) << "p" << i;
        }
    }
    int16_t count = 0;
    EXPECT_EQ(paths->GetPathSegmentCount(closedHandle, &count), kAINoErr);
    // The count for the closed path is its number of anchors, though its last index yields no
    // closing curve. Code that needs that curve has to build it from the anchor records.
    EXPECT_EQ(count, 3);
    AIBoolean isClosed = 7;
    EXPECT_EQ(paths->GetPathClosed(openHandle, &isClosed), kAINoErr);
    EXPECT_EQ(isClosed, 0);
    EXPECT_EQ(paths->GetPathClosed(closedHandle, &isClosed), kAINoErr);
    EXPECT_EQ(isClosed, 1);
}

// The anchors as 56-byte records, the closing cubic's source: (p_last, out_last, in_0, p_0).
TEST_F(DocumentSuites, PathSegmentsAreTheAnchorsWithTheirControlPoints) {
    Art path = makePath({{0, 0}, {10, 0}, {10, -10}}, true);
    path.anchors[1].in = {5, 0};  // smooth: both controls on one line through the anchor
    path.anchors[1].out = {15, 0};
    path.anchors[2].in = {12, -4};  // a corner: the controls bend
    path.anchors[2].out = {6, -12};
    host.document().layers[1].art = {path, makePointText({0, 0}, u"x")};

    // Three records are set aside but only two are asked for. The third keeps its fill pattern as
    // a guard and shows whether the call writes too far.
    AIPathSegment records[3];
    std::memset(records, 0xCC, sizeof records);
    // Starts at anchor 1, so records[0] describes anchor 1 and records[1] anchor 2.
    ASSERT_EQ(paths->GetPathSegments(artAt(0), 1, 2, records), kAINoErr);
    EXPECT_EQ(records[0].p.h, 10);
    EXPECT_EQ(records[0].in.h, 5);
    EXPECT_EQ(records[0].out.h, 15);
    EXPECT_EQ(records[0].corner, 0);
    EXPECT_EQ(records[1].out.h, 6);
    EXPECT_EQ(records[1].out.v, -12);
    // Seen from the anchor (10, -10) the controls lie at (2, 6) and (-4, -2). Their cross product
    // is 2 * -2 - 6 * -4 = 20, not zero, so they are not on one line and the anchor counts as a
    // corner.
    EXPECT_EQ(records[1].corner, 1);
    unsigned char untouched[sizeof(AIPathSegment)];
    std::memset(untouched, 0xCC, sizeof untouched);
    EXPECT_EQ(std::memcmp(&records[2], untouched, sizeof untouched), 0);  // only `count` written

    // Two records from anchor 2 would need an anchor 3, which a path of three anchors lacks. The
    // request is refused as a whole, not cut down to the one record that exists.
    EXPECT_EQ(paths->GetPathSegments(artAt(0), 2, 2, records), kAIBadParameterErr);
    // Text read with path calls is refused, without a fault.
    EXPECT_EQ(paths->GetPathSegments(artAt(1), 0, 1, records), kAIBadParameterErr);
}

TEST_F(DocumentSuites, ShapesAreClosedPathsWithTheExpectedAnchors) {
    AIArtHandle square = rect(-10, 20, -30, 40);
    AIArtHandle circle = nullptr;
    // The two tens are full extents, not radii: around the centre (25, -25) the circle reaches
    // from 20 to 30 across and from -30 to -20 in height. The end angle is two pi, a full turn.
    ASSERT_EQ(shapes->NewEllipticalPie({25, -25}, 10, 10, 0, 0, 6.283185307179586, 0, &circle),
              kAINoErr);
    const std::vector<Art>& made = host.document().layers[1].art;
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(made[0].closed);
    ASSERT_EQ(made[0].anchors.size(), 4u);
    // The rectangle starts at its top left corner, and the anchor two steps on is the opposite
    // one, bottom right.
    EXPECT_EQ(made[0].anchors[0].anchor, (Point{20, -10}));
    EXPECT_EQ(made[0].anchors[2].anchor, (Point{40, -30}));

    const Art& ring = made[1];
    EXPECT_TRUE(ring.closed);
    ASSERT_EQ(ring.anchors.size(), 4u);
    EXPECT_EQ(ring.anchors[0].anchor, (Point{30, -25}));
    // A quarter circle drawn as one cubic needs controls at about 0.5523 of the radius, so radius
    // 5 gives 2.761. The out point lies above the rightmost anchor, so the circle runs
    // counter-clockwise.
    EXPECT_NEAR(ring.anchors[0].out.y - ring.anchors[0].anchor.y, 5 * 0.5522847498, 1e-12);
    AIRealRect bounds{};
    ASSERT_EQ(art->GetArtBounds(circle, &bounds), kAINoErr);
    EXPECT_NEAR(bounds.left, 20, 1e-9);
    EXPECT_NEAR(bounds.right, 30, 1e-9);
    EXPECT_NEAR(bounds.top, -20, 1e-9);
    EXPECT_NEAR(bounds.bottom, -30, 1e-9);
    AIArtHandle partial = nullptr;
    EXPECT_EQ(shapes->NewEllipticalPie({0, 0}, 1, 1, 0, 0, 3.14, 0, &partial), kAIBadParameterErr);
    expectFault("only a full turn");
    int16_t type = 0;
    art->GetArtType(square, &type);
    EXPECT_EQ(type, kAIPathArt);
}

TEST_F(DocumentSuites, CompoundPathJoinsTheSelectedPathsOfTheCurrentLayerInPlace) {
    rect(0, 0, -1, 1);  // stays below
    AIArtHandle first = rect(0, 2, -1, 3);
    rect(0, 4, -1, 5);
    rect(0, 6, -1, 7);  // stays above
    // Gives the lower of the two paths to be joined a colour of its own, so that the check on the
    // other member can tell where its paint came from.
    host.document().layers[1].art[1].style.fillColor = {10, 20, 30, 40};
    layers->SelectArtOnLayer(layerAt(1));
    // The layer call selected all four paths. Clearing the outermost two by hand leaves the ones
    // at index 1 and 2 for the command.
    host.document().layers[1].art[0].selected = false;
    host.document().layers[1].art[3].selected = false;

    uint32_t command = 0;
    // The menu call takes a number, so the command is first looked up by name, as a caller without
    // a fixed number has to do.
    ASSERT_EQ(commands->GetCommandIDFromName("compoundPath", &command), kAINoErr);
    ASSERT_EQ(menus->InvokeMenuAction(command), kAINoErr);

    const std::vector<Art>& result = host.document().layers[1].art;
    // Four paths become three objects, since the joined two now count as one, and that one stands
    // where they stood, between the untouched neighbours.
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].kind, ArtKind::path);
    EXPECT_EQ(result[1].kind, ArtKind::compoundPath);
    EXPECT_EQ(result[2].kind, ArtKind::path);
    ASSERT_EQ(result[1].children.size(), 2u);
    EXPECT_EQ(result[1].children[1].style.fillColor.black, 40);  // painted as the bottom one
    // The new compound path is selected, and with it its two members.
    const std::vector<AIArtHandle> selected = selectedArt();
    ASSERT_EQ(selected.size(), 3u);
    // The list holds the compound path, then its members from the bottom up. The handle taken
    // before the command still names the same path, although it has moved from the layer into a
    // container.
    EXPECT_EQ(selected[1], first);
    AIArtHandle child = nullptr;
    art->GetArtFirstChild(selected[0], &child);
    EXPECT_EQ(child, first);
    EXPECT_EQ(commands->GetCommandIDFromName("ungroup", &command), kNoSuchObjectErr);
}

TEST_F(DocumentSuites, PointTextGoesOnTopOfTheLayerAndTakesInsertedText) {
    const AITextFrameSuite* frames = suites.get<AITextFrameSuite>(kAITextFrameSuite);
    const ATETextRangeSuite* ranges = suites.get<ATETextRangeSuite>(kATETextRangeSuite);
    rect(0, 0, -1, 1);
    AIArtHandle reference = nullptr, text = nullptr;
    // A null layer stands for the current one, which is why the text is looked for in layers[1]
    // below.
    ASSERT_EQ(art->GetFirstArtOfLayer(nullptr, &reference), kAINoErr);
    ASSERT_EQ(frames->NewPointText(0, reference, 0, {12, -34}, &text), kAINoErr);
    ATETextRangeRef range = nullptr;
    ASSERT_EQ(frames->GetATETextRange(text, &range), kAINoErr);
    const uint16_t digits[] = {'5', '0', 0};
    // A length of -1 reads up to the terminating zero and inserts "50"; the next call, with length
    // 1, takes only the "5". Each goes after what is there already, which gives "505".
    EXPECT_EQ(ranges->InsertAfter_AsUnicode(range, digits, -1), 0);
    EXPECT_EQ(ranges->InsertAfter_AsUnicode(range, digits, 1), 0);
    ranges->Release(range);
    // The rectangle was made first, so finding the text at the back of the vector shows that it
    // went on top.
    const Art& made = host.document().layers[1].art.back();
    EXPECT_EQ(made.kind, ArtKind::pointText);
    EXPECT_EQ(made.text, u"505");
    EXPECT_EQ(made.textAnchor, (Point{12, -34}));
}

TEST_F(DocumentSuites, SaveAsWritesAPdfOrSaysWhyNot) {
    const AIActionManagerSuite* actions = suites.get<AIActionManagerSuite>(kAIActionManagerSuite);
    const std::string folder = testing::scratchFolder("save");
    struct Case {
        std::string path;
        AIErr result;
    };
    // The rows differ only in the folder. The second one doesn't exist, so the write has to fail,
    // and the error must come back as the result of the played action.
    const Case cases[] = {
        {folder + "\\ABDOPQR.ai", kAINoErr},
        {folder + "\\no such folder\\ABDOPQR.ai", kFileWriteErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Removes a file left by an earlier run; otherwise the check for the PDF header could pass
        // on old contents.
        DeleteFileA(c.path.c_str());
        AIActionParamValueRef block = nullptr;
        ASSERT_EQ(actions->AINewActionParamValue(&block), kAINoErr);
        {
            testing::HostString name(strings, c.path, kAIPlatformEncoding);
            actions->AIActionSetStringUS(block, AI_FOURCC('n', 'a', 'm', 'e'), name.get());
        }  // the block keeps its own copy
        actions->AIActionSetString(block, AI_FOURCC('f', 'r', 'm', 't'),
                                   "Adobe Illustrator Any Format Writer");
        actions->AIActionSetBoolean(block, AI_FOURCC('g', 'p', 'r', 'm'), 0);
        actions->AIActionSetInteger(block, AI_FOURCC('c', 'o', 'p', 'y'), 1);
        EXPECT_EQ(actions->PlayActionEvent("adobe_saveDocumentAs", kDialogOff, block), c.result);
        actions->AIDeleteActionParamValue(block);
        std::ifstream saved(c.path, std::ios::binary);
        char magic[5] = {};
        // Reads four characters into five zeroed ones, so the text is always terminated. If the
        // file doesn't exist, nothing is read and the string stays empty, which is what the
        // failing row expects.
        saved.read(magic, 4);
        EXPECT_EQ(std::string(magic), c.result == kAINoErr ? "%PDF" : "");
    }
}

// A style record as the host's own initialiser gives it: every byte set, colours of kind none,
// resolution 800.
AIPathStyle initialisedStyle() {
    // Tests start from this record and change only what they are about. A record that is merely
    // zeroed would not do, as the host refuses a resolution of 0.
    AIPathStyle style;
    std::memset(&style, 0, sizeof style);
    style.fill.color.kind = kAINoneColor;
    style.stroke.color.kind = kAINoneColor;
    style.resolution = 800;
    return style;
}

TEST_F(DocumentSuites, StyleRecordIsReadWholeOnTheHostsScale) {
    const AIPathStyleSuite14* styles = suites.get<AIPathStyleSuite14>(kAIPathStyleSuite);
    AIArtHandle square = rect(0, 0, -10, 10);
    AIPathStyle style = initialisedStyle();
    style.fillPaint = 1;
    style.fill.color.kind = kAIFourColor;
    // The components are fractions of one, in the order cyan, magenta, yellow, black, so 0.5 is
    // expected as 50 in the model and 1 as 100.
    style.fill.color.c.f = {0, 0.5, 0, 1};
    style.strokePaint = 1;
    style.stroke.color.kind = kAIGrayColor;
    style.stroke.color.c.g.gray = 0.25;
    style.stroke.width = 2.5;
    ASSERT_EQ(styles->SetPathStyle(square, &style), kAINoErr);
    // A reference into the document, not a copy, so the checks after the second SetPathStyle read
    // the new style through it. It holds as long as no art is added to or removed from the layer
    // in between.
    const PaintStyle& paint = host.document().layers[1].art[0].style;
    EXPECT_TRUE(paint.fill);
    EXPECT_EQ(paint.fillColor.magenta, 50);  // the document keeps percentages
    EXPECT_EQ(paint.fillColor.black, 100);
    EXPECT_TRUE(paint.stroke);
    EXPECT_EQ(paint.strokeColor.black, 25);  // gray is an amount of black
    EXPECT_EQ(paint.strokeWidth, 2.5);

    // Painted "none" paints nothing; an unpainted colour's union is never read.
    style = initialisedStyle();
    // The fill is switched on but its colour is of kind none, while the stroke is switched off
    // with filler bytes in its colour. Both must end up unpainted, and the filler must cause no
    // fault.
    style.fillPaint = 1;
    std::memset(&style.stroke.color.c, 0xCC, sizeof style.stroke.color.c);
    ASSERT_EQ(styles->SetPathStyle(square, &style), kAINoErr);
    EXPECT_FALSE(paint.fill);
    EXPECT_FALSE(paint.stroke);
}

// Stack garbage in any field the host reads is a fault, and the art keeps its style.
TEST_F(DocumentSuites, StyleRecordWithGarbageIsAFault) {
    const AIPathStyleSuite14* styles = suites.get<AIPathStyleSuite14>(kAIPathStyleSuite);
    struct Case {
        const char* fault;
        void (*spoil)(AIPathStyle&);
    };
    // Each row spoils one thing in a good record, except the last, which overwrites it all. The
    // first two leave both paint flags at 0, so they show that a colour's kind is checked even
    // when the colour isn't used.
    const Case cases[] = {
        {"fill: colour kind", [](AIPathStyle& s) { s.fill.color.kind = 0x7FFF1234; }},
        {"stroke: colour kind", [](AIPathStyle& s) { s.stroke.color.kind = -1; }},
        {"four-colour component outside 0..1",  // the old 0..100 scale
         [](AIPathStyle& s) {
             // The flag is needed here, since the components of an unpainted colour are not read
             // and a value of 100 would then go unnoticed.
             s.fillPaint = 1;
             s.fill.color.kind = kAIFourColor;
             s.fill.color.c.f = {0, 0, 0, 100};
         }},
        {"gray value outside 0..1",
         [](AIPathStyle& s) {
             s.strokePaint = 1;
             s.stroke.color.kind = kAIGrayColor;
             // A NaN compares false with everything, so a range check that only asks whether the
             // value is below 0 or above 1 would let it through.
             s.stroke.color.c.g.gray = std::numeric_limits<double>::quiet_NaN();
         }},
        {"not modelled",
         [](AIPathStyle& s) {
             s.fillPaint = 1;
             s.fill.color.kind = kAIPattern;
         }},
        {"neither 0 nor 1", [](AIPathStyle& s) { s.clip = static_cast<AIBoolean>(0xCCCCCCCC); }},
        {"stroke width", [](AIPathStyle& s) { s.stroke.width = -1e300; }},
        {"dash length", [](AIPathStyle& s) { s.stroke.dash.length = 3; }},
        {"line cap", [](AIPathStyle& s) { s.stroke.cap = 9; }},
        {"miter limit", [](AIPathStyle& s) { s.stroke.miterLimit = 1e200; }},
        {"resolution is not 800", [](AIPathStyle& s) { s.resolution = 0; }},
        {"neither 0 nor 1", [](AIPathStyle& s) { std::memset(&s, 0xCC, sizeof s); }},
    };
    AIArtHandle square = rect(0, 0, -10, 10);
    // Copied by value, because a reference would follow a change made by a refused call and the
    // comparison at the end could never fail.
    const PaintStyle before = host.document().layers[1].art[0].style;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        AIPathStyle style = initialisedStyle();
        c.spoil(style);
        const size_t faultsBefore = host.counters().badCalls.size();
        EXPECT_EQ(styles->SetPathStyle(square, &style), kAIBadParameterErr);
        // Exactly one more fault for each record, even for the last row where many fields are
        // wrong at once: the host reports the first problem and stops.
        ASSERT_EQ(host.counters().badCalls.size(), faultsBefore + 1);
        EXPECT_NE(host.counters().badCalls.back().find(c.fault), std::string::npos)
            << host.counters().badCalls.back();
    }
    EXPECT_EQ(host.document().layers[1].art[0].style.strokeWidth, before.strokeWidth);
    EXPECT_EQ(host.document().layers[1].art[0].style.fill, before.fill);
    // The loop compares the messages itself instead of calling expectFault, so the flag that
    // quiets TearDown has to be set by hand.
    faultExpected = true;
}

// The host writes every byte of the 56-byte record; the fields the plug-in never reads hold their
// own offsets here.
TEST_F(DocumentSuites, SetupRecordIsWrittenWhole) {
    const AIDocumentSuite19* documents = suites.get<AIDocumentSuite19>(kAIDocumentSuite);
    AIDocumentSetup setup;
    // The pattern marks each byte as not yet written. A field or a gap the host skips would still
    // show it afterwards.
    std::memset(&setup, 0xCC, sizeof setup);
    ASSERT_EQ(documents->GetDocumentSetup(&setup), kAINoErr);
    EXPECT_EQ(setup.width, 595.28);
    EXPECT_EQ(setup.height, 841.89);
    EXPECT_EQ(setup.reserved16, 16);
    EXPECT_EQ(setup.reserved24, 24);
    // The expected values are 32, 36, 40, 44 and 48, each field's distance from the start of the
    // record. A plug-in that reads one of them by mistake gets a number that tells which it was.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(setup.reserved32[i], 32 + 4 * i) << i;
    unsigned char bytes[sizeof setup];
    std::memcpy(bytes, &setup, sizeof setup);
    // The last reserved field ends at byte 52, so only this loop sees the four bytes after it, up
    // to 56. It needs a sheet size whose stored bytes contain no 0xCC, or a written byte would
    // look untouched.
    for (size_t i = 0; i < sizeof bytes; ++i) EXPECT_NE(bytes[i], 0xCC) << "byte " << i;
}

TEST_F(DocumentSuites, WithoutADocumentEveryCallSaysSo) {
    // The suites stay acquired while the document goes away. One call each from the document,
    // layer and matching suites must then return the same error, and none may record a fault, as
    // TearDown still expects an empty list.
    host.closeDocument();
    const AIDocumentSuite19* documents = suites.get<AIDocumentSuite19>(kAIDocumentSuite);
    AIDocumentSetup setup{};
    EXPECT_EQ(documents->GetDocumentSetup(&setup), kAINoDocumentErr);
    int32_t count = 0;
    EXPECT_EQ(layers->CountLayers(&count), kAINoDocumentErr);
    EXPECT_EQ(matching->DeselectAll(), kAINoDocumentErr);
}

}  // namespace
}  // namespace hostsim
