// Pictures as customers save them, imposed: an opaque white background cut as a rectangle and
// told, or cut around with --remove-background (the print unchanged); a soft shadow told, or cut
// around with --min-opacity; a phone photo turned upright by its EXIF orientation; a PNG without a
// resolution placed at 300 dpi and told, or printed at the width the command line gives. The
// pictures are made here; the sheets are read back, and the print drawn by pdftoppm.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "outline/polygon.h"
#include "print_support.h"
#include "program_support.h"
#include "svg_sheet.h"
#include "svg_units.h"

namespace tarnis {
namespace {

using test::readAll;
using test::TemporaryFolder;

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
};

// A picture of `width` x `height` pixels, each coloured by `paint(x, y)`, written as PNG or JPEG
// (gdk-pixbuf's writers; `options` are its save options, such as "x-dpi").
std::string picture(int width, int height, const std::function<Rgba(int, int)>& paint,
                    const char* type, std::vector<const char*> options = {}) {
    const std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> pixbuf(
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height), &g_object_unref);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba c = paint(x, y);
            guchar* p = pixels + y * stride + x * 4;
            p[0] = static_cast<guchar>(c.r), p[1] = static_cast<guchar>(c.g);
            p[2] = static_cast<guchar>(c.b), p[3] = static_cast<guchar>(c.a);
        }
    GdkPixbuf* source = pixbuf.get();
    std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> opaque(nullptr, &g_object_unref);
    const bool jpeg = std::string(type) == "jpeg";
    if (jpeg) {  // JPEG has no alpha: the samples over white
        opaque.reset(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
        gdk_pixbuf_composite_color(pixbuf.get(), opaque.get(), 0, 0, width, height, 0, 0, 1, 1,
                                   GDK_INTERP_NEAREST, 255, 0, 0, 1, 0xffffff, 0xffffff);
        source = opaque.get();
        options.push_back("quality");
        options.push_back("95");
    }
    std::vector<char*> keys, values;
    for (std::size_t i = 0; i + 1 < options.size(); i += 2) {
        keys.push_back(const_cast<char*>(options[i]));
        values.push_back(const_cast<char*>(options[i + 1]));
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    gchar* buffer = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_bufferv(source, &buffer, &size, type, keys.data(), values.data(),
                                           nullptr));
    std::string bytes(buffer, size);
    g_free(buffer);
    return bytes;
}

// The JPEG with an EXIF block stating `orientation` right after its start marker: the few bytes a
// phone writes.
std::string withExifOrientation(const std::string& jpeg, int orientation) {
    const unsigned char app1[] = {0xFF, 0xE1,
                                  0,    34,  // APP1, its length
                                  'E',  'x',
                                  'i',  'f',
                                  0,    0,  // EXIF
                                  'M',  'M',
                                  0,    42,
                                  0,    0,
                                  0,    8,  // TIFF, big-endian, IFD0 at 8
                                  0,    1,  // one entry:
                                  0x01, 0x12,
                                  0,    3,
                                  0,    0,
                                  0,    1,  // orientation, a SHORT
                                  0,    static_cast<unsigned char>(orientation),
                                  0,    0,
                                  0,    0,
                                  0,    0};  // no next IFD
    return jpeg.substr(0, 2) + std::string(reinterpret_cast<const char*>(app1), sizeof app1) +
           jpeg.substr(2);
}

bool inDisc(int x, int y, double cx, double cy, double radius) {
    return std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius;
}

// A red disc on an opaque white ground, a white dot in its middle: 300 x 200 pixels, 25.4 x
// 16.9 mm at 300 dpi; the disc 10.2 mm across.
Rgba discOnWhite(int x, int y) {
    if (inDisc(x, y, 150, 100, 15)) return {255, 255, 255};
    if (inDisc(x, y, 150, 100, 60)) return {220, 0, 0};
    return {255, 255, 255};
}

// An opaque black square of 100 pixels (8.5 mm) with a shadow of 30 % opacity 30 pixels (2.5 mm)
// below and to the right of it, on a transparent ground of 240 x 240 pixels.
Rgba squareWithShadow(int x, int y) {
    if (x >= 60 && x < 160 && y >= 60 && y < 160) return {0, 0, 0, 255};
    if (x >= 90 && x < 190 && y >= 90 && y < 190) return {0, 0, 0, 77};
    return {0, 0, 0, 0};
}

// The copies' cut lines of a written sheet, in page points (y down).
std::vector<outline::Rings> cutLinesOf(const std::string& sheetPath) {
    return test::cutLinesOf(cli::SvgSheet::fromFile(sheetPath));
}

using test::PrintedPage;
using test::Rgb;

bool red(const Rgb& c) {
    return c.r > 180 && c.g < 80 && c.b < 80;
}
bool blue(const Rgb& c) {
    return c.b > 180 && c.r < 80 && c.g < 80;
}
bool white(const Rgb& c) {
    return c.r > 235 && c.g > 235 && c.b > 235;
}

const double kOffset = mmToPoints(1);

// One design imposed alone, unturned, 1 mm out: the report, the copy's cut line and the sheet.
struct Imposed {
    test::ProgramResult result;
    outline::Rings cutLine;
    outline::box design;  // the cut line's bounds less the offset: where the design lies
    std::string sheet;
};

Imposed imposeAlone(const TemporaryFolder& folder, const std::string& design,
                    std::vector<std::string> options = {}) {
    static int runs = 0;
    const std::string out = folder / ("out" + std::to_string(++runs));
    std::vector<std::string> arguments = {"impose", design,     "--sheet", "A5",       "--out",
                                          out,      "--rotate", "none",    "--offset", "1mm"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    Imposed imposed;
    imposed.result = test::runProgram(arguments);
    if (imposed.result.status != 0) return imposed;
    imposed.sheet = out + "/sheet-1.svg";
    const std::vector<outline::Rings> copies = cutLinesOf(imposed.sheet);
    EXPECT_EQ(copies.size(), 1u);
    if (copies.empty()) return imposed;
    imposed.cutLine = copies.front();
    const outline::box b = outline::boundsOf(imposed.cutLine);
    imposed.design = {b.left + kOffset, b.top + kOffset, b.right - kOffset, b.bottom - kOffset};
    return imposed;
}

// The sheet's print copy, drawn.
PrintedPage printed(const TemporaryFolder& folder, const std::string& sheet) {
    const std::string pdf = folder / "print.pdf";
    const test::ProgramResult made = test::runProgram({"pdf", sheet, "-o", pdf});
    EXPECT_EQ(made.status, 0) << made.err;
    return PrintedPage(pdf, 150, folder.path());
}

double mmOf(double points) {
    return points / 72 * 25.4;
}

TEST(CustomerImages, AnOpaqueWhiteGroundIsToldOrRemovedForTheCutLine) {
    TemporaryFolder folder;
    const std::string logo = folder / "logo.jpg";
    test::writeAll(logo, picture(300, 200, discOnWhite, "jpeg"));

    // As it is: the picture's rectangle, and the hint.
    const Imposed plain = imposeAlone(folder, logo);
    ASSERT_EQ(plain.result.status, 0) << plain.result.err;
    EXPECT_NE(plain.result.out.find(logo + " has no transparency: its cut line is the image's "
                                           "rectangle; --remove-background white cuts around "
                                           "what is not white"),
              std::string::npos)
        << plain.result.out;
    EXPECT_NEAR(mmOf(plain.design.width()), 25.4, 0.1);
    EXPECT_NEAR(mmOf(plain.design.height()), 16.93, 0.1);

    // Without its white ground: one line around the disc, the white dot inside it kept in print.
    const Imposed cut = imposeAlone(folder, logo, {"--remove-background", "white"});
    ASSERT_EQ(cut.result.status, 0) << cut.result.err;
    EXPECT_EQ(cut.result.out.find("no transparency"), std::string::npos) << cut.result.out;
    EXPECT_EQ(cut.cutLine.size(), 1u) << "a hole cut around the white inside the disc";
    EXPECT_NEAR(mmOf(cut.design.width()), 10.16, 0.15);
    EXPECT_NEAR(mmOf(cut.design.height()), 10.16, 0.15);
    const point centre{(cut.design.left + cut.design.right) / 2,
                       (cut.design.top + cut.design.bottom) / 2};
    const PrintedPage page = printed(folder, cut.sheet);
    EXPECT_TRUE(white(page.at(centre))) << "the white dot inside the design";
    EXPECT_TRUE(red(page.at({centre.x + mmToPoints(3.5), centre.y})));
}

// The same options on a sheet's linked picture, for `contour` (and so for `run --contour`).
TEST(CustomerImages, ContourTakesTheSameOptionsOnASheetsPicture) {
    TemporaryFolder folder;
    test::writeAll(folder / "logo.jpg", picture(300, 200, discOnWhite, "jpeg"));
    const std::string sheet = folder / "sheet.svg";
    test::writeAll(sheet,
                   test::svgDocument(test::layer("Art",
                                                 "<image x=\"20\" y=\"20\" width=\"72\" "
                                                 "height=\"48\" xlink:href=\"logo.jpg\"/>"),
                                     R"(width="200pt" height="200pt" viewBox="0 0 200 200")"));
    struct Case {
        std::vector<std::string> options;
        double width;  // mm, of the cut line less 1 mm each side
        bool told;
    };
    const Case cases[] = {
        {{}, 25.4, true},
        {{"--remove-background", "#fff"}, 10.16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.size());
        const std::string out = folder / "out.svg";
        std::vector<std::string> arguments = {"contour",  sheet, "-o",     out,
                                              "--offset", "1mm", "--force"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const test::ProgramResult result = test::runProgram(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out.find("logo.jpg has no transparency") != std::string::npos, c.told)
            << result.out;
        const std::vector<outline::Rings> lines = cutLinesOf(out);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(mmOf(outline::boundsOf(lines.front()).width() - 2 * kOffset), c.width, 0.15);
    }
    const test::ProgramResult alone =
        test::runProgram({"run", sheet, "--out", folder.path(), "--min-opacity", "20%"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("go with --contour LENGTH"), std::string::npos) << alone.err;
    EXPECT_EQ(test::runProgram({"contour", sheet, "--remove-background", "beige"}).status, 2);
}

TEST(CustomerImages, FaintInkOutsideTheCutLineIsToldOrCutAround) {
    TemporaryFolder folder;
    const std::string shadow = folder / "shadow.png";
    test::writeAll(shadow, picture(240, 240, squareWithShadow, "png"));

    const Imposed told = imposeAlone(folder, shadow);
    ASSERT_EQ(told.result.status, 0) << told.result.err;
    EXPECT_NE(told.result.out.find(shadow + ": ink fainter than 50 % opacity"), std::string::npos)
        << told.result.out;
    EXPECT_NE(told.result.out.find("--min-opacity"), std::string::npos);
    EXPECT_NEAR(mmOf(told.design.width()), 8.47, 0.15) << "the square alone";

    const Imposed around = imposeAlone(folder, shadow, {"--min-opacity", "20%"});
    ASSERT_EQ(around.result.status, 0) << around.result.err;
    EXPECT_EQ(around.result.out.find("ink fainter"), std::string::npos) << around.result.out;
    EXPECT_NEAR(mmOf(around.design.width()), 8.47 + 2.54, 0.15) << "the square and its shadow";
    EXPECT_NEAR(mmOf(around.design.height()), 8.47 + 2.54, 0.15);

    EXPECT_EQ(test::runProgram(
                  {"impose", shadow, "--sheet", "A5", "--out", folder / "x", "--min-opacity", "0%"})
                  .status,
              2);
}

TEST(CustomerImages, APhotoIsPlacedAsItsExifOrientationTurnsIt) {
    TemporaryFolder folder;
    // Stored 300 x 150 pixels, red on the left and blue on the right; orientation 6 shows it turned
    // a quarter clockwise: 150 x 300, red above and blue below.
    const std::string stored = picture(
        300, 150,
        [](int x, int) {
            return x < 150 ? Rgba{230, 0, 0} : Rgba{0, 0, 230};
        },
        "jpeg");
    const std::string photo = folder / "photo.jpg";
    test::writeAll(photo, withExifOrientation(stored, 6));

    const Imposed imposed = imposeAlone(folder, photo);
    ASSERT_EQ(imposed.result.status, 0) << imposed.result.err;
    EXPECT_NEAR(mmOf(imposed.design.width()), 12.7, 0.1);
    EXPECT_NEAR(mmOf(imposed.design.height()), 25.4, 0.1);
    const PrintedPage page = printed(folder, imposed.sheet);
    const double middle = (imposed.design.left + imposed.design.right) / 2;
    const double quarter = imposed.design.height() / 4;
    EXPECT_TRUE(red(page.at({middle, imposed.design.top + quarter})));
    EXPECT_TRUE(blue(page.at({middle, imposed.design.bottom - quarter})));
}

TEST(CustomerImages, APictureWithoutResolutionIsToldOrGivenItsWidth) {
    TemporaryFolder folder;
    const auto opaque = [](int, int) { return Rgba{30, 120, 30, 255}; };
    const std::string bare = folder / "bare.png", stated = folder / "stated.png";
    test::writeAll(bare, picture(300, 150, opaque, "png"));
    test::writeAll(stated, picture(300, 150, opaque, "png", {"x-dpi", "150", "y-dpi", "150"}));

    struct Case {
        std::string design;
        double width, height;  // mm
        bool told;
    };
    const Case cases[] = {
        {bare, 25.4, 12.7, true},
        {bare + "@80mm", 80, 40, false},
        {bare + ":2@2in", 50.8, 25.4, false},
        {stated, 50.8, 25.4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        const std::string out = folder / ("out-" + std::to_string(&c - cases));
        const test::ProgramResult result =
            test::runProgram({"impose", c.design, "--sheet", "A4", "--out", out, "--rotate", "none",
                              "--offset", "1mm"});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string note = bare + " states no resolution: placed at 300 dpi, 25.4 x 12.7 mm";
        EXPECT_EQ(result.out.find(note) != std::string::npos, c.told) << result.out;
        EXPECT_EQ(readAll(out + "/sheet.json").find("states no resolution") != std::string::npos,
                  c.told);
        const outline::box b = outline::boundsOf(cutLinesOf(out + "/sheet-1.svg").front());
        EXPECT_NEAR(mmOf(b.width() - 2 * kOffset), c.width, 0.1);
        EXPECT_NEAR(mmOf(b.height() - 2 * kOffset), c.height, 0.1);
    }

    const test::ProgramResult bad =
        test::runProgram({"impose", bare + "@wide", "--sheet", "A4", "--out", folder / "bad"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("the width after the @ is a length such as 80mm"), std::string::npos)
        << bad.err;
}

}  // namespace
}  // namespace tarnis
