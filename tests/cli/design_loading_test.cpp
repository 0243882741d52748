// Designs read for imposing: each kind of file at its size on the page, its ids kept apart from
// other designs', and the files that are no design refused by name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "design_loading.h"
#include "rendering.h"
#include "svg_sheet.h"
#include "svg_test_support.h"
#include "user_error.h"

namespace tarnis {
namespace {

using test::TemporaryFolder;

const std::string kFixtures = std::string(TARNIS_CLI_FIXTURES) + "/impose/";

void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(DesignLoading, EachKindAtItsSizeInPoints) {
    TemporaryFolder folder;
    // A PDF of a 50 x 30 mm page, as an editor would export a design.
    const std::string pdfPath = folder.path() + "/label.pdf";
    write(pdfPath,
          cli::renderPdf(test::svgDocument(R"(<rect x="10" y="10" width="80" height="30"/>)",
                                           R"(width="50mm" height="30mm" viewBox="0 0 100 60")"),
                         {mmToPoints(50), mmToPoints(30)}));
    struct Case {
        std::string path;
        double width, height;  // points
    };
    const Case cases[] = {
        {kFixtures + "star.png", 240 / 300.0 * 72, 240 / 300.0 * 72},   // states 300 dpi
        {kFixtures + "heart.png", 200 / 300.0 * 72, 200 / 300.0 * 72},  // states none
        {kFixtures + "badge.svg", mmToPoints(30), mmToPoints(20)},
        {pdfPath, mmToPoints(50), mmToPoints(30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const cli::LoadedDesign design = cli::loadDesign(c.path, "d1-");
        EXPECT_NEAR(design.size.width, c.width, 0.01);
        EXPECT_NEAR(design.size.height, c.height, 0.01);
        EXPECT_EQ(design.element.rfind("<svg", 0), 0u);
        // The design alone is a sheet of one layer, as its cut lines are made from it.
        const cli::SvgSheet sheet = cli::SvgSheet::fromText(cli::designSheetText(design), c.path);
        EXPECT_EQ(sheet.layers().size(), 1u);
        EXPECT_NEAR(sheet.page().width, c.width, 0.01);
    }
}

TEST(DesignLoading, IdsAndTheirReferencesArePrefixed) {
    const cli::LoadedDesign design = cli::loadDesign(kFixtures + "badge.svg", "d2-");
    EXPECT_NE(design.element.find("id=\"d2-fill\""), std::string::npos);
    EXPECT_NE(design.element.find("url(#d2-fill)"), std::string::npos);
    EXPECT_NE(design.element.find("\"#d2-body\""), std::string::npos);
    EXPECT_EQ(design.element.find("\"#body\""), std::string::npos);
}

TEST(DesignLoading, JpegSizeAndResolutionFromItsHeaders) {
    // SOI, a JFIF APP0 at 150 dpi, a baseline frame header of 300 x 200 pixels.
    const std::string jpeg =
        std::string("\xFF\xD8", 2) +
        std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x02\x01\x00\x96\x00\x96\x00\x00", 18) +
        std::string("\xFF\xC0\x00\x11\x08\x00\xC8\x01\x2C\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01",
                    19);
    cli::PictureFacts facts;
    ASSERT_TRUE(cli::jpegFacts(jpeg, facts));
    EXPECT_EQ(facts.width, 300);
    EXPECT_EQ(facts.height, 200);
    EXPECT_EQ(facts.dpi, 150);
    EXPECT_FALSE(cli::jpegFacts("\xFF\xD8\xFF", facts));
}

TEST(DesignLoading, FilesThatAreNoDesignAreRefusedByName) {
    TemporaryFolder folder;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"notes.txt", "just some words"},
        {"empty.svg", ""},
        {"broken.pdf", "%PDF-1.4 and then nothing"},
        {"nosize.svg",
         R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)"},
        {"html.svg", "<html><body/></html>"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const std::string path = folder.path() + "/" + name;
        write(path, bytes);
        try {
            cli::loadDesign(path, "d1-");
            ADD_FAILURE() << "read as a design";
        } catch (const cli::UserError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(cli::loadDesign(folder.path() + "/missing.png", "d1-"), cli::UserError);
}

}  // namespace
}  // namespace tarnis
