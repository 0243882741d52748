// The sheet's PDF and preview drawn together on two threads: the same outputs as drawn one after
// the other, and a refusal from either thread reaches the caller.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rendering.h"
#include "user_error.h"

namespace tarnis {
namespace {

const char* const kSheet =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100pt" height="50pt" viewBox="0 0 100 50">)"
    R"(<circle cx="25" cy="25" r="20" fill="#0a0"/></svg>)";

std::uint32_t bigEndianAt(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

TEST(Rendering, PdfAndPreviewTogetherAreTheOutputsDrawnApart) {
    const page_size page{100, 50};
    const std::vector<cli::JobStroke> strokes = {{1, {{10, 10}, {90, 10}}},
                                                 {2, {{10, 40}, {90, 40}, {90, 10}}}};
    const cli::RenderedSheet together = cli::renderPdfAndPng(kSheet, page, 144, strokes);
    EXPECT_EQ(together.png, cli::renderPng(kSheet, page, 144, strokes));
    EXPECT_EQ(together.pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(together.pdf.size(), cli::renderPdf(kSheet, page).size());
    // An 8-bit RGB picture of the page at 2 pixels a point: the header viewers and the tests of
    // the outputs read.
    ASSERT_GT(together.png.size(), 26u);
    EXPECT_EQ(together.png.substr(1, 3), "PNG");
    EXPECT_EQ(bigEndianAt(together.png, 16), 200u);
    EXPECT_EQ(bigEndianAt(together.png, 20), 100u);
    EXPECT_EQ(together.png[24], 8);  // bits per sample
    EXPECT_EQ(together.png[25], 2);  // colour type: RGB
}

TEST(Rendering, ARefusedSheetIsRefusedByBothThreads) {
    EXPECT_THROW(cli::renderPdfAndPng("<svg", {100, 50}, 72, {}), cli::UserError);
}

}  // namespace
}  // namespace tarnis
