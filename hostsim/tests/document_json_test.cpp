// The document's JSON form: what a test or the demo writes by hand reads back as the same model.
#include <gtest/gtest.h>

#include "document.h"

namespace hostsim {
namespace {

// Tests the document's JSON form from three sides: a model built in memory is written, read and
// written again; a hand-written text with short forms is read and its defaults are checked; and
// malformed texts must be refused with a reason. The builder below supplies the first test with a
// path, a compound path, a group and point text, many of their values away from the defaults.
Document everyKindOfArt() {
    Art curve = makePath({{0, 0}, {100, -50}}, false);
    curve.anchors[0].out = {30, 10};
    curve.anchors[1].in = {70, -60};
    curve.style.fill = false;
    curve.style.strokeColor = {0, 50, 0, 0};
    curve.style.strokeWidth = 0.25;
    Art square = makePath({{0, 0}, {10, 0}, {10, -10}, {0, -10}}, true);
    square.selected = true;
    Art compound;
    compound.kind = ArtKind::compoundPath;
    compound.children = {square, makePath({{2, -2}, {8, -2}, {8, -8}}, true)};
    Art group;
    group.kind = ArtKind::group;
    group.children = {curve, makePointText({5, -5}, u"50000001")};

    Document document;
    document.width = 595.28;
    document.height = 841.89;
    document.layers = {makeLayer(u"切割层", {curve, square}),
                       makeLayer(u"二维码:50000001", {compound, group})};
    // The flags differ between the two layers, so a reader that swapped printable with editable or
    // visible would change the text written the second time.
    document.layers[0].printable = false;
    document.layers[1].editable = false;
    document.layers[1].visible = false;
    document.currentLayer = 1;
    return document;
}

TEST(DocumentJson, RoundTripKeepsEveryField) {
    const std::string written = writeDocumentJson(everyKindOfArt());
    std::string why;
    std::optional<Document> read = readDocumentJson(written, &why);
    // A failed read leaves the optional empty, and the lines below dereference it, so the test has
    // to stop here with the reason.
    ASSERT_TRUE(read.has_value()) << why;
    // Writing what was read gives the same text: nothing was lost or changed on the way.
    EXPECT_EQ(writeDocumentJson(*read), written);
    // Comparing the texts can't reveal a field the writer leaves out both times, so some values
    // are also checked in the model itself.
    EXPECT_EQ(read->layers[1].title, u"二维码:50000001");
    EXPECT_EQ(read->layers[0].art[0].anchors[0].out, (Point{30, 10}));
    EXPECT_EQ(read->currentLayer, 1);
}

TEST(DocumentJson, ShortFormsAndDefaults) {
    // The first two anchors are bare [x, y] pairs and the third is an object without control
    // points; the layer names no flags, and the document no current layer.
    const char* text = R"({"width": 200, "height": 100, "layers": [
        {"title": "标记层", "art": [
            {"kind": "path", "closed": true, "anchors": [[0, 0], [10, 0], {"anchor": [10, -10]}]},
            {"kind": "text", "text": "hi", "anchor": [1, -2]}]}]})";
    std::string why;
    std::optional<Document> document = readDocumentJson(text, &why);
    ASSERT_TRUE(document.has_value()) << why;
    const Layer& layer = document->layers.at(0);
    EXPECT_EQ(layer.title, u"标记层");
    EXPECT_TRUE(layer.editable && layer.printable && layer.visible);
    EXPECT_EQ(document->currentLayer, 0);
    const Art& path = layer.art.at(0);
    ASSERT_EQ(path.anchors.size(), 3u);
    EXPECT_EQ(path.anchors[2].in, (Point{10, -10}));    // control points default to the anchor
    EXPECT_TRUE(path.style.fill && path.style.stroke);  // the defaults of new art
    const Art& text2 = layer.art.at(1);
    EXPECT_EQ(text2.text, u"hi");
    EXPECT_FALSE(text2.style.stroke);
}

TEST(DocumentJson, SaysWhyTextIsNotADocument) {
    struct Case {
        const char* json;
        const char* why;
    };
    // The second string is only a fragment to be found in the message, so the wording around it
    // may change. In the last row currentLayer 1 is out of range because a single layer has only
    // index 0.
    const Case cases[] = {
        {"{", "parse error"},
        {R"({"height": 1, "layers": []})", "width"},
        {R"({"width": 1, "height": 1, "layers": [{"art": []}]})", "title"},
        {R"({"width": 1, "height": 1, "layers": [{"title": "a", "art": [{"kind": "blob"}]}]})",
         "unknown art kind"},
        {R"({"width": 1, "height": 1, "layers": [{"title": "a", "art": [{"kind": "path", "anchors": [[1]]}]}]})",
         "[x, y]"},
        {R"({"width": 1, "height": 1, "currentLayer": 1, "layers": [{"title": "a"}]})",
         "currentLayer"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(readDocumentJson(c.json, &why).has_value()) << c.json;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.json << " gave: " << why;
    }
}

}  // namespace
}  // namespace hostsim
