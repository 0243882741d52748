// The two small grammars the program reads itself: lengths with units, and the transform
// attribute.
#include <gtest/gtest.h>

#include <2geom/point.h>

#include <cmath>
#include <optional>

#include "geometry.h"
#include "svg_transform.h"
#include "svg_units.h"

namespace tarnis::cli {
namespace {

// Runs tables of text through the length, number and transform readers and compares the results
// with worked values. A row whose text must be refused has nullopt or sits in a list of its own,
// and a failed ASSERT ends the whole test, so the rows after it are not tried. Geometry is
// compared within 1e-12, while rounding, quarter turns and written transforms are held to exact
// equality.
TEST(SvgLength, NumbersWithUnitsInPoints) {
    struct Case {
        const char* text;
        std::optional<double> points;
    } cases[] = {
        {"72pt", 72},
        {"210mm", mmToPoints(210)},
        {"21cm", mmToPoints(210)},
        {"8.5in", 612},
        {"1pc", 12},
        {"96px", 72},
        {"96", 72},
        {" 12pt ", 12},
        {"+1e1pt", 10},
        {"-.5E1pt", -5},
        {"1.5e+1pt", 15},
        {"50%", std::nullopt},
        {"", std::nullopt},
        {"mm", std::nullopt},
        {"12 mm", std::nullopt},
        {"12em", std::nullopt},
        {"12mmx", std::nullopt},
        {"1e", std::nullopt},
        {"1.2.3", std::nullopt},
        {".", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Length> length = parseLength(c.text);
        // A text refused by parseLength and a length that lengthInPoints can't convert both end as
        // nullopt, so a row doesn't tell which of the two steps refused it.
        const std::optional<double> points = length ? lengthInPoints(*length) : std::nullopt;
        ASSERT_EQ(points.has_value(), c.points.has_value());
        if (c.points) EXPECT_NEAR(*points, *c.points, 1e-12);
    }
    EXPECT_EQ(lengthInPoints(*parseLength("210mm")), mmToPoints(210));  // the same rounding
    // A number too large for a double is still a length: it comes out as infinity and is not
    // refused.
    EXPECT_EQ(std::isinf(*lengthInPoints(*parseLength("1e999pt"))), true);
}

TEST(SvgNumber, TakesTheLongestNumberAndLeavesTheRest) {
    struct Case {
        const char* text;
        double value;
        const char* rest;
    } cases[] = {
        {"1-2", 1, "-2"},   {".5.5", 0.5, ".5"}, {"2em", 2, "em"}, {"-0.25e-1,3", -0.025, ",3"},
        {"10px", 10, "px"},
    };
    for (const Case& c : cases) {
        // takeNumber moves the start of this view past what it read, so the view must be a fresh
        // copy for each row. From ".5.5" it takes 0.5, stops at the second point and leaves ".5".
        std::string_view text = c.text;
        const std::optional<double> value = takeNumber(text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

// The point stands on the left as a row vector, so matrix(1 2 3 4 5 6) takes (1, 1) to (1+3+5,
// 2+4+6) = (9, 12).
Geom::Point apply(const Geom::Affine& m, Geom::Point p) {
    return p * m;
}

// The last transform in the list reaches the point first. "translate(10) scale(2)" doubles (1, 1)
// to (2, 2) and then shifts it to (12, 2); the other order shifts to (11, 1) and then doubles to
// (22, 2).
TEST(SvgTransform, ListsApplyRightToLeft) {
    struct Case {
        const char* text;
        Geom::Point in, out;
    } cases[] = {
        {"", {3, 4}, {3, 4}},
        {"translate(10)", {3, 4}, {13, 4}},
        {"translate(10,20)", {3, 4}, {13, 24}},
        {"translate(10 -20)", {3, 4}, {13, -16}},
        {"scale(2)", {3, 4}, {6, 8}},
        {"scale(2,-1)", {3, 4}, {6, -4}},
        {"rotate(90)", {1, 0}, {0, 1}},
        {"rotate(-270)", {1, 0}, {0, 1}},
        {"rotate(180, 10, 10)", {0, 0}, {20, 20}},
        {"rotate(45)", {1, 0}, {std::sqrt(0.5), std::sqrt(0.5)}},
        {"skewX(45)", {0, 10}, {10, 10}},
        {"skewY(45)", {10, 0}, {10, 10}},
        {"matrix(1 2 3 4 5 6)", {1, 1}, {9, 12}},
        {"translate(10) scale(2)", {1, 1}, {12, 2}},
        {"scale(2) translate(10)", {1, 1}, {22, 2}},
        {"  translate ( 1 , 2 ) ,scale(3)  ", {1, 1}, {4, 5}},
        {"translate(1)rotate(90)", {1, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Geom::Affine> m = parseTransform(c.text);
        ASSERT_TRUE(m);
        const Geom::Point out = apply(*m, c.in);
        EXPECT_NEAR(out[Geom::X], c.out[Geom::X], 1e-12);
        EXPECT_NEAR(out[Geom::Y], c.out[Geom::Y], 1e-12);
    }
    // Quarter turns are exact.
    EXPECT_EQ(apply(*parseTransform("rotate(90)"), {1, 0}), Geom::Point(0, 1));
}

TEST(SvgTransform, RefusesWhatIsNotInTheGrammar) {
    // One comma between transforms is accepted in the table above; two in a row are refused,
    // between transforms as between arguments.
    for (const char* text :
         {"translate(", "translate(1", "foo(1)", "scale()", "matrix(1 2 3)", "translate(1)x",
          "rotate(1,2)", "translate(1,,2)", "(1)", "scale(a)", "translate(1) ,, scale(2)"}) {
        EXPECT_FALSE(parseTransform(text)) << text;
    }
}

TEST(SvgTransform, WrittenTransformsReadBackExactly) {
    for (const Geom::Affine& m :
         {Geom::Affine(Geom::identity()), Geom::Affine(1, 0, 0, 1, 5.5, -3),
          Geom::Affine(1 / mmToPoints(1), 0, 0, 1 / mmToPoints(1), 0, 0),
          Geom::Affine(2, 0, 0, 3, 0, 0), Geom::Affine(0.1, 0.2, 0.3, 0.4, 0.5, 0.6)}) {
        const std::string text = formatTransform(m);
        const std::optional<Geom::Affine> back = parseTransform(text);
        ASSERT_TRUE(back) << text;
        // Compared with ==, because a tolerance would hide digits lost in writing, as with 1 /
        // mmToPoints(1).
        for (unsigned i = 0; i < 6; ++i) EXPECT_EQ((*back)[i], m[i]) << text;
    }
    // The identity is written as no text at all, which parseTransform reads back as the identity.
    EXPECT_EQ(formatTransform(Geom::identity()), "");
    EXPECT_EQ(formatTransform(Geom::Affine(2, 0, 0, 2, 0, 0)), "scale(2)");
}

}  // namespace
}  // namespace tarnis::cli
