// The sheet as a document: layers found as the editor saves them, the marks and QR label written
// into it as editable elements, and everything else left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/job_ledger_contract.h"
#include "outline/sheet_zones.h"
#include "rendering.h"
#include "sheet_drawing.h"
#include "sheet_job.h"
#include "svg_test_support.h"
#include "user_error.h"

namespace tarnis {
namespace {

using test::layer;
using test::sheetOf;

std::vector<std::string> titles(const cli::SvgSheet& sheet) {
    std::vector<std::string> result;
    for (const cli::SheetLayer& l : sheet.layers()) result.push_back(l.title);
    return result;
}

TEST(SvgLayers, AreTopLevelGroupsTitledByLabelOrElseId) {
    const cli::SvgSheet sheet =
        sheetOf(R"svg(<g id="plain"><g inkscape:groupmode="layer" inkscape:label="nested"/></g>)svg"
                R"svg(<g inkscape:groupmode="layer" id="layer7" inkscape:label="Artwork"/>)svg"
                R"svg(<g inkscape:groupmode="layer" id="unlabelled"/>)svg"
                R"svg(<path id="loose" d="M 0 0 L 1 1"/><g/>)svg");
    EXPECT_EQ(titles(sheet), (std::vector<std::string>{"plain", "Artwork", "unlabelled", ""}));
}

// As exporting editors save layers: the name in data-name, or escaped into the id; the label
// first when there is one; a group under any prefix bound to SVG.
TEST(SvgLayers, NamedAsEditorsSaveThem) {
    const cli::SvgSheet sheet = sheetOf(
        R"svg(<g id="_x5207__x5272__x5C42_"/>)svg"
        R"svg(<g id="_x538B__x75D5__x5C42__1_" data-name="&#x538B;&#x75D5;&#x5C42;"/>)svg"
        R"svg(<g id="Art_x0020_Work" data-name="Art" inkscape:label="Label first"/>)svg"
        R"svg(<g id="_x32_nd_x_layer_xZZ_"/>)svg"
        R"svg(<s:g xmlns:s="http://www.w3.org/2000/svg" id="prefixed"/><o:g xmlns:o="urn:o" id="other"/>)svg");
    EXPECT_EQ(titles(sheet), (std::vector<std::string>{
                                 std::string(layer_title::cut), std::string(layer_title::crease),
                                 "Label first", "2nd_x_layer_xZZ_", "prefixed"}));
    EXPECT_EQ(cli::decodedId("_x4E8C__x7EF4__x7801_:50000001"), qrLayerTitle("50000001"));
}

TEST(SvgLayers, TitlesMatchExactlyAndTheTopmostWins) {
    const std::string cutWithSpace = std::string(layer_title::cut) + " ";
    const cli::SvgSheet sheet =
        sheetOf(layer(layer_title::cut, R"svg(<path d="M 0 0 L 1 0"/>)svg", "lower") +
                layer(cutWithSpace, R"svg(<path d="M 0 0 L 2 0"/>)svg", "spaced") +
                layer(layer_title::cut, R"svg(<path d="M 0 0 L 3 0"/>)svg", "upper") +
                layer(qrLayerTitle("50000007"), "", "qr-lower") +
                layer(qrLayerTitle("50000009"), "", "qr-upper"));
    ASSERT_TRUE(sheet.layer(layer_title::cut));
    EXPECT_STREQ(sheet.layer(layer_title::cut)->node.attribute("id").value(), "upper");
    EXPECT_EQ(cli::readJob(sheet).jobName, "50000009");
    const std::vector<cli::ToolPath> cut = cli::toolPaths(sheet, layer_title::cut);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].segments.unpacked()[0].p3.x, 3);
}

// What the program does not draw is written back byte for byte.
TEST(SvgDocument, UntouchedDocumentIsWrittenBackAsItWasRead) {
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<!-- made by hand -->\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:foo=\"urn:foo\" "
        "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"10mm\" "
        "height=\"10mm\">\n"
        "  <?app instruction?>\n"
        "  <foo:thing foo:attr=\"x &amp; y\">kept <![CDATA[a < b]]></foo:thing>\n"
        "  <g inkscape:groupmode=\"layer\" inkscape:label=\"Art\" data-extra=\"1\">\n"
        "    <text xml:space=\"preserve\">  two  spaces </text>\n"
        "  </g>\n"
        "</svg>\n";
    EXPECT_EQ(cli::SvgSheet::fromText(text, "t.svg").text(), text);
}

TEST(SvgDocument, MarksAddLayersAndLeaveTheRestAsItWas) {
    const std::string before =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100pt\" height=\"100pt\">\n"
        "  <!-- kept -->\n"
        "  <g id=\"art\"><unknown-element a=\"b\"/></g>\n"
        "</svg>\n";
    cli::SvgSheet sheet = cli::SvgSheet::fromText(before, "t.svg");
    cli::drawMarksAndGuides(sheet, SheetSettings());
    std::string after = sheet.text();
    // Take out what was added: the namespace declarations and the layers after the art.
    for (const char* added :
         {" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"",
          " xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\""}) {
        const std::size_t at = after.find(added);
        ASSERT_NE(at, std::string::npos) << added;
        after.erase(at, std::string_view(added).size());
    }
    const std::size_t from = after.find("</g>") + 4, to = after.rfind("\n</svg>");
    after.erase(from, to - from);
    EXPECT_EQ(after, before);
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(SvgDocument, MarksTwiceLeaveOneSetAndKeepTheToolLayersContent) {
    cli::SvgSheet sheet = sheetOf(
        layer("Art", "", "art") + R"svg(<g inkscape:groupmode="layer" inkscape:label=")svg" +
        std::string(layer_title::cut) +
        R"svg(" id="cut" sodipodi:insensitive="true" style="opacity:1;display:none">)svg"
        R"svg(<path id="mine" d="M 1 1 L 2 2"/></g>)svg");
    cli::drawMarksAndGuides(sheet, SheetSettings());
    cli::drawMarksAndGuides(sheet, SheetSettings());
    const std::string text = sheet.text();
    EXPECT_EQ(count(text, "<circle"), 4);
    EXPECT_EQ(count(text, "<line"), 2);
    EXPECT_EQ(count(text, "<path"), 2);  // the frame and the user's cut path
    EXPECT_EQ(count(text, "id=\"mine\""), 1);
    const std::vector<std::string> all = titles(sheet);
    for (std::string_view title : {layer_title::extra, layer_title::assist, layer_title::marks,
                                   layer_title::cut, layer_title::crease})
        EXPECT_EQ(std::count(all.begin(), all.end(), std::string(title)), 1) << title;
    // The frame is one path of twenty two-point subpaths, as the host's compound path.
    const std::vector<cli::PlacedShape> frame = sheet.shapesOn(*sheet.layer(layer_title::assist));
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].outline.size(), 20u);
    // Drawing layers are locked; the tool layers are not.
    EXPECT_STREQ(sheet.layer(layer_title::marks)->node.attribute("sodipodi:insensitive").value(),
                 "true");
    // The tool layers are unlocked and shown, as the host leaves them.
    EXPECT_FALSE(sheet.layer(layer_title::cut)->node.attribute("sodipodi:insensitive"));
    EXPECT_STREQ(sheet.layer(layer_title::cut)->node.attribute("style").value(),
                 "opacity:1;display:inline");
}

// A tool layer an exporting editor hid with a class rule is shown, as the host shows it.
TEST(SvgDocument, MarksShowAToolLayerHiddenByAStyleSheet) {
    cli::SvgSheet sheet = sheetOf(
        "<style>.st0{display:none}</style>" + layer("Art", "", "art") +
        R"svg(<g id="_x5207__x5272__x5C42_" class="st0" style="opacity:1"><path d="M 1 1 L 2 2"/></g>)svg");
    cli::drawMarksAndGuides(sheet, SheetSettings());
    EXPECT_STREQ(sheet.layer(layer_title::cut)->node.attribute("style").value(),
                 "opacity:1;display:inline");
    EXPECT_FALSE(sheet.layer(layer_title::crease)->node.attribute("style"));
}

// New layers go above the layer the editor calls current, in the order the host's inserts leave.
TEST(SvgDocument, NewLayersGoAboveTheCurrentLayer) {
    cli::SvgSheet sheet = sheetOf(R"svg(<sodipodi:namedview inkscape:current-layer="art"/>)svg" +
                                  layer("Art", "", "art") + layer("Top", "", "top"));
    cli::drawMarksAndGuides(sheet, SheetSettings());
    EXPECT_EQ(titles(sheet),
              (std::vector<std::string>{
                  "Art", std::string(layer_title::crease), std::string(layer_title::cut),
                  std::string(layer_title::marks), std::string(layer_title::assist),
                  std::string(layer_title::extra), "Top"}));
}

// In any units the marks read back where the layout puts them, within rounding.
TEST(SvgDocument, MarksReadBackAtTheLayoutsCentresInAnyUnits) {
    for (const char* page :
         {R"svg(width="210mm" height="297mm" viewBox="0 0 210 297")svg",
          R"svg(width="8.5in" height="11in")svg",
          R"svg(width="595.28pt" height="841.89pt" viewBox="0 0 595.28 841.89")svg"}) {
        SCOPED_TRACE(page);
        cli::SvgSheet sheet = sheetOf(layer("Art", ""), page);
        cli::drawMarksAndGuides(sheet, SheetSettings());
        const cli::SvgSheet reread = cli::SvgSheet::fromText(sheet.text(), "again.svg");
        const point_list marks = cli::markPoints(reread);
        const std::array<point, 4> expected = markCentres(SheetSettings(), sheet.page());
        ASSERT_EQ(marks.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(marks[i].x, expected[i].x, 1e-9) << i;
            EXPECT_NEAR(marks[i].y, -expected[i].y, 1e-9) << i;
        }
    }
}

// Every QR layer goes: one left behind would name the job after a number this program did not
// issue for the sheet.
TEST(SvgDocument, QrReplacesEveryQrLayer) {
    cli::SvgSheet sheet =
        sheetOf(layer(qrLayerTitle("50000001"), "<rect/>", "older") + layer("Art", "", "art") +
                layer(qrLayerTitle("50000002"), "<rect/>", "newer"));
    cli::drawQrLabel(sheet, SheetSettings(), "50000003");
    EXPECT_EQ(titles(sheet), (std::vector<std::string>{"Art", qrLayerTitle("50000003")}));
    EXPECT_EQ(cli::readJob(sheet).jobName, "50000003");
    const std::string text = sheet.text();
    EXPECT_NE(text.find(">50000003</text>"), std::string::npos);
    // A 21-module symbol at level H: its three finder patterns alone are 3 x 33 dark modules.
    EXPECT_GT(count(text, "<rect"), 99);
}

// The zone kept clear for the job number holds the longest number the counter issues as the
// renderer draws it, and no more: it ends a quiet zone from the digits' ink.
TEST(SvgDocument, TheNumberZoneHoldsTheLongestNumberAsDrawn) {
    cli::SvgSheet sheet =
        sheetOf(layer("Art", ""), R"svg(width="300pt" height="200pt" viewBox="0 0 300 200")svg");
    const SheetSettings settings;
    cli::drawQrLabel(sheet, settings, std::to_string(kLastJobNumber));

    // The ink below the symbol, in page points.
    const double dpi = 600, pixel = 72 / dpi;
    const double symbolBottom = -qrPlacement(settings, 21).topLeft.y + settings.qrSize;
    outline::box ink{INFINITY, INFINITY, -INFINITY, -INFINITY};
    int row = 0;
    const cli::PictureSize size = cli::pictureSize(sheet.page(), dpi);
    cli::renderCoverage(sheet.text(), "", sheet.page(), dpi, size, [&](const unsigned char* alpha) {
        const double top = row++ * pixel;
        if (top < symbolBottom + mmToPoints(0.2)) return;
        for (int column = 0; column < static_cast<int>(size.width); ++column) {
            if (alpha[column] == 0) continue;
            ink.left = std::min(ink.left, column * pixel);
            ink.right = std::max(ink.right, (column + 1) * pixel);
            ink.top = std::min(ink.top, top);
            ink.bottom = std::max(ink.bottom, top + pixel);
        }
    });
    ASSERT_LT(ink.left, ink.right) << "no number drawn";

    const outline::usable_area usable = outline::usableArea(settings, sheet.page(), 0);
    const auto kind = std::find(usable.keepOutKinds.begin(), usable.keepOutKinds.end(),
                                outline::zone_kind::jobNumber);
    ASSERT_NE(kind, usable.keepOutKinds.end());
    const outline::box zone = outline::boundsOf(
        {usable.keepOut[static_cast<std::size_t>(kind - usable.keepOutKinds.begin())]});
    const double q = outline::ZoneSettings{}.qrQuietZone;
    // Inside, with the quiet zone around it.
    EXPECT_LE(zone.left + q, ink.left);
    EXPECT_LE(zone.top + q, ink.top);
    EXPECT_LE(ink.right, zone.right - q);
    EXPECT_LE(ink.bottom, zone.bottom - q);
    // And no room for more: less than a millimetre to spare to the right and above.
    EXPECT_LT(zone.right - q - ink.right, mmToPoints(1));
    EXPECT_LT(ink.top - (zone.top + q), mmToPoints(1));
}

}  // namespace
}  // namespace tarnis
