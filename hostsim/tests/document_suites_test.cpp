// The document suites as the plug-in uses them: layers and selection, path segments, shapes,
// point text, the compound path command and the save action.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "host.h"
#include "test_support.h"

namespace hostsim {
namespace {

class DocumentSuites : public ::testing::Test {
protected:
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
        EXPECT_EQ(layers->GetNthLayer(index, &handle), kAINoErr);
        return handle;
    }

    AIArtHandle rect(double top, double left, double bottom, double right) {
        AIArtHandle made = nullptr;
        EXPECT_EQ(shapes->NewRect(top, left, bottom, right, 0, &made), kAINoErr);
        return made;
    }

    std::vector<AIArtHandle> selectedArt() {
        AIArtHandle** matches = nullptr;
        int32_t count = 0;
        EXPECT_EQ(matching->GetSelectedArt(&matches, &count), kAINoErr);
        std::vector<AIArtHandle> result(matches ? *matches : nullptr,
                                        matches ? *matches + count : nullptr);
        if (matches) memory->MdMemoryDisposeHandle(matches);
        return result;
    }

    // A test that provokes a fault on purpose says which.
    void expectFault(const std::string& piece) {
        const std::string faults = host.faults();
        EXPECT_NE(faults.find(piece), std::string::npos) << faults;
        faultExpected = true;
    }

    void TearDown() override {
        suites.releaseAll();
        if (!faultExpected) {
            EXPECT_EQ(host.faults(), "");
        }
    }

    bool faultExpected = false;

    Host host{2021};
    testing::SuiteSet suites{host};
    const AILayerSuite* layers = suites.get<AILayerSuite>(kAILayerSuite);
    const AIMatchingArtSuite* matching = suites.get<AIMatchingArtSuite>(kAIMatchingArtSuite);
    const AIMdMemorySuite* memory = suites.get<AIMdMemorySuite>(kAIMdMemorySuite);
    const AIArtSuite* art = suites.get<AIArtSuite>(kAIArtSuite);
    const AIPathSuite* paths = suites.get<AIPathSuite>(kAIPathSuite);
    const AIShapeConstructionSuite* shapes =
        suites.get<AIShapeConstructionSuite>(kAIShapeConstructionSuite);
    const AIUnicodeStringSuite* strings = suites.get<AIUnicodeStringSuite>(kAIUnicodeStringSuite);
    const AIMenuSuite* menus = suites.get<AIMenuSuite>(kAIMenuSuite);
    const AICommandManagerSuite* commands =
        suites.get<AICommandManagerSuite>(kAICommandManagerSuite);
};

TEST_F(DocumentSuites, LayerTitlesGoThroughThePlatformCodePage) {
    if (GetACP() != 936) GTEST_SKIP() << "needs Wine's ANSI code page 936 (LC_ALL=zh_CN.UTF-8)";
    const char cutLayerGbk[] = "\xC7\xD0\xB8\xEE\xB2\xE3";  // 切割层 in code page 936
    AIUnicodeStringRef title = nullptr;
    ASSERT_EQ(strings->Initialize(&title, cutLayerGbk, 6, kAIPlatformEncoding), kAINoErr);
    ASSERT_EQ(layers->SetLayerTitle(layerAt(0), title), kAINoErr);
    AILayerHandle found = nullptr;
    EXPECT_EQ(layers->GetLayerByTitle(&found, title), kAINoErr);
    EXPECT_EQ(found, layerAt(0));
    strings->Dispose(title);
    EXPECT_EQ(host.document().layers[0].title, u"切割层");
}

TEST_F(DocumentSuites, ConvertsTitlesBackToEightBitText) {
    AIUnicodeStringRef title = nullptr;
    ASSERT_EQ(strings->Initialize(&title, "\xE4\xBA\x8C\xE7\xBB\xB4\xE7\xA0\x81:50000123", 18,
                                  kAIUTF8Encoding),
              kAINoErr);
    char name[16] = {};
    int32_t length = 0;
    EXPECT_EQ(strings->GetAs(title, 4, kAIUTF8Encoding, name, sizeof name, &length), kAINoErr);
    EXPECT_STREQ(name, "50000123");
    EXPECT_EQ(length, 8);
    EXPECT_EQ(strings->GetAs(title, 4, kAIUTF8Encoding, name, 8, &length), kAIBadParameterErr);
    strings->Dispose(title);
}

TEST_F(DocumentSuites, InsertAndDeleteLayersKeepTheCurrentOne) {
    AILayerHandle middle = layerAt(1), made = nullptr;
    ASSERT_EQ(layers->InsertLayer(middle, kAIPlaceAbove, &made), kAINoErr);
    EXPECT_EQ(layerAt(1), made);  // just above "middle"
    AILayerHandle current = nullptr;
    layers->GetCurrentLayer(&current);
    EXPECT_EQ(current, middle);  // a new layer does not become current

    ASSERT_EQ(layers->InsertLayer(middle, kAIPlaceBelow, &made), kAINoErr);
    EXPECT_EQ(layerAt(3), made);
    // Deleting the current layer makes the one below it current.
    ASSERT_EQ(layers->DeleteLayer(middle), kAINoErr);
    layers->GetCurrentLayer(&current);
    EXPECT_EQ(current, made);
    int32_t count = 0;
    layers->CountLayers(&count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(layers->SetCurrentLayer(middle), kAINoSuchObjectErr);
    expectFault("SetCurrentLayer: unknown layer handle");
}

TEST_F(DocumentSuites, SelectionFollowsLayerStatesAndPaintOrder) {
    AIArtHandle a = rect(0, 0, -10, 10), b = rect(0, 20, -10, 30);
    EXPECT_TRUE(selectedArt().empty());  // new art is not selected
    layers->SetCurrentLayer(layerAt(0));
    AIArtHandle onTop = rect(0, 40, -10, 50);

    struct Case {
        const char* name;
        bool editable, visible;
        std::vector<AIArtHandle> selected;
    };
    const Case cases[] = {
        {"editable and visible", true, true, {a, b, onTop}},
        {"locked", false, true, {onTop}},
        {"hidden", true, false, {onTop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        matching->DeselectAll();
        layers->SetLayerEditable(layerAt(1), c.editable);
        layers->SetLayerVisible(layerAt(1), c.visible);
        layers->SelectArtOnLayer(layerAt(1));
        layers->SelectArtOnLayer(layerAt(0));
        // Bottom layer first, within a layer bottom object first.
        EXPECT_EQ(selectedArt(), c.selected);
    }
    layers->SetLayerVisible(layerAt(1), 1);
    layers->SelectArtOnLayer(layerAt(1));
    layers->DeselectArtOnLayer(layerAt(0));
    EXPECT_EQ(selectedArt(), (std::vector<AIArtHandle>{a, b}));
}

TEST_F(DocumentSuites, ALockedOrHiddenCurrentLayerTakesNoNewArt) {
    layers->SetLayerEditable(layerAt(1), 0);
    AIArtHandle made = nullptr;
    EXPECT_EQ(shapes->NewRect(0, 0, -1, 1, 0, &made), kAIBadParameterErr);
    layers->SetLayerEditable(layerAt(1), 1);
    layers->SetLayerVisible(layerAt(1), 0);
    EXPECT_EQ(shapes->NewPointPointLine({0, 0}, {1, 1}, &made), kAIBadParameterErr);
    EXPECT_TRUE(host.document().layers[1].art.empty());
}

TEST_F(DocumentSuites, PathSegmentsRunFromAnchorToAnchorAndCloseOnClosedPaths) {
    Art open = makePath({{0, 0}, {10, 0}, {10, -10}}, false);
    open.anchors[1].in = {5, 1};
    open.anchors[1].out = {12, 2};
    Art closed = open;
    closed.closed = true;
    host.document().layers[1].art = {open, closed};
    AIArtHandle openHandle = nullptr, closedHandle = nullptr;
    AIArtHandle group = nullptr;
    art->GetFirstArtOfLayer(layerAt(1), &group);
    art->GetArtFirstChild(group, &openHandle);
    art->GetArtSibling(openHandle, &closedHandle);

    struct Case {
        AIArtHandle path;
        int16_t segment;
        AIErr result;
        AIRealBezier bezier;
    };
    const Case cases[] = {
        {openHandle, 0, kAINoErr, {{0, 0}, {0, 0}, {5, 1}, {10, 0}}},
        {openHandle, 1, kAINoErr, {{10, 0}, {12, 2}, {10, -10}, {10, -10}}},
        {openHandle, 2, kAIBadParameterErr, {}},  // an open path has no closing segment
        {closedHandle, 2, kAINoErr, {{10, -10}, {10, -10}, {0, 0}, {0, 0}}},
        {closedHandle, 3, kAIBadParameterErr, {}},
        {closedHandle, -1, kAIBadParameterErr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("segment " + std::to_string(c.segment));
        AIRealBezier bezier{};
        ASSERT_EQ(paths->GetPathBezier(c.path, c.segment, &bezier), c.result);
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
    EXPECT_EQ(count, 3);
}

TEST_F(DocumentSuites, ShapesAreClosedPathsWithTheExpectedAnchors) {
    AIArtHandle square = rect(-10, 20, -30, 40);
    AIArtHandle circle = nullptr;
    ASSERT_EQ(shapes->NewEllipticalPie({25, -25}, 10, 10, 0, 0, 6.283185307179586, 0, &circle),
              kAINoErr);
    const std::vector<Art>& made = host.document().layers[1].art;
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(made[0].closed);
    ASSERT_EQ(made[0].anchors.size(), 4u);
    EXPECT_EQ(made[0].anchors[0].anchor, (Point{20, -10}));
    EXPECT_EQ(made[0].anchors[2].anchor, (Point{40, -30}));

    const Art& ring = made[1];
    EXPECT_TRUE(ring.closed);
    ASSERT_EQ(ring.anchors.size(), 4u);
    EXPECT_EQ(ring.anchors[0].anchor, (Point{30, -25}));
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
    host.document().layers[1].art[1].style.fillColor = {10, 20, 30, 40};
    layers->SelectArtOnLayer(layerAt(1));
    host.document().layers[1].art[0].selected = false;
    host.document().layers[1].art[3].selected = false;

    int32_t command = 0;
    ASSERT_EQ(commands->GetCommandIDFromName("compoundPath", &command), kAINoErr);
    ASSERT_EQ(menus->InvokeCommand(command), kAINoErr);

    const std::vector<Art>& result = host.document().layers[1].art;
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].kind, ArtKind::path);
    EXPECT_EQ(result[1].kind, ArtKind::compoundPath);
    EXPECT_EQ(result[2].kind, ArtKind::path);
    ASSERT_EQ(result[1].children.size(), 2u);
    EXPECT_EQ(result[1].children[1].style.fillColor.black, 40);  // painted as the bottom one
    EXPECT_EQ(selectedArt().size(), 1u);
    AIArtHandle child = nullptr;
    art->GetArtFirstChild(selectedArt().at(0), &child);
    EXPECT_EQ(child, first);
    EXPECT_EQ(commands->GetCommandIDFromName("ungroup", &command), kAINoSuchObjectErr);
}

TEST_F(DocumentSuites, PointTextGoesOnTopOfTheLayerAndTakesInsertedText) {
    const AITextFrameSuite* frames = suites.get<AITextFrameSuite>(kAITextFrameSuite);
    const ATETextRangeSuite* ranges = suites.get<ATETextRangeSuite>(kATETextRangeSuite);
    rect(0, 0, -1, 1);
    AIArtHandle reference = nullptr, text = nullptr;
    ASSERT_EQ(art->GetFirstArtOfLayer(nullptr, &reference), kAINoErr);
    ASSERT_EQ(frames->NewPointText(0, reference, 0, {12, -34}, &text), kAINoErr);
    ATETextRangeRef range = nullptr;
    ASSERT_EQ(frames->GetATETextRange(text, &range), kAINoErr);
    const uint16_t digits[] = {'5', '0', 0};
    ranges->InsertAfter(range, digits, -1);
    ranges->InsertAfter(range, digits, 1);
    ranges->Release(range);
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
    const Case cases[] = {
        {folder + "\\ABDOPQR.ai", kAINoErr},
        {folder + "\\no such folder\\ABDOPQR.ai", kFileWriteErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DeleteFileA(c.path.c_str());
        AIActionParamValueRef block = nullptr;
        ASSERT_EQ(actions->NewActionParamValue(&block), kAINoErr);
        AIUnicodeStringRef name = nullptr;
        strings->Initialize(&name, c.path.c_str(), static_cast<int32_t>(c.path.size()), 0);
        actions->SetUnicodeString(block, AI_FOURCC('n', 'a', 'm', 'e'), name);
        strings->Dispose(name);
        actions->SetString(block, AI_FOURCC('f', 'r', 'm', 't'),
                           "Adobe Illustrator Any Format Writer");
        actions->SetBoolean(block, AI_FOURCC('g', 'p', 'r', 'm'), 0);
        actions->SetBoolean(block, AI_FOURCC('p', 'd', 'f', ' '), 1);
        EXPECT_EQ(actions->PlayActionEvent("adobe_saveDocumentAs", 3, block), c.result);
        actions->DeleteActionParamValue(block);
        std::ifstream saved(c.path, std::ios::binary);
        char magic[5] = {};
        saved.read(magic, 4);
        EXPECT_EQ(std::string(magic), c.result == kAINoErr ? "%PDF" : "");
    }
}

TEST_F(DocumentSuites, WithoutADocumentEveryCallSaysSo) {
    host.closeDocument();
    const AIDocumentSuite17* documents = suites.get<AIDocumentSuite17>(kAIDocumentSuite);
    AIDocumentSetup setup{};
    EXPECT_EQ(documents->GetDocumentSetup(&setup), kAINoDocumentErr);
    int32_t count = 0;
    EXPECT_EQ(layers->CountLayers(&count), kAINoDocumentErr);
    EXPECT_EQ(matching->DeselectAll(), kAINoDocumentErr);
}

}  // namespace
}  // namespace hostsim
