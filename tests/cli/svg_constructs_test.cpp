// The SVG that editors and tools save, construct by construct: what an SVG renderer draws is
// what is cut, and nothing else. Expected segments are in the sheet's own coordinates (a page
// drawn in points, y down).
#include <gtest/gtest.h>

#include <vector>

#include "svg_test_support.h"
#include "user_error.h"

namespace tarnis {
namespace {

using test::layer;
using test::sheetOf;

// The segment comes from the shared helper, so the tables can give sheet coordinates as they are
// written in the SVG.
bezier straight(double x0, double y0, double x1, double y1) {
    return test::straightSegment(x0, y0, x1, y1);
}

// `content` goes into the cut layer, while `outside` is put before it, so that definitions and
// style sheets can be referred to without being part of what is cut. The result has one list of
// segments for each path.
std::vector<bezier_list> cutPaths(const std::string& content, const std::string& outside = "",
                                  const std::string& rootAttributes = test::kPointPage) {
    return test::cutSegments(sheetOf(outside + layer(layer_title::cut, content), rootAttributes));
}

// Sides run from the top left corner to the right, down, back and up, the order in which SVG
// defines a rect's outline. box(10, 0, 1, 1) starts at (10, 0) and its first side ends at (11, 0).
std::vector<bezier> box(double x, double y, double w, double h) {
    return {straight(x, y, x + w, y), straight(x + w, y, x + w, y + h),
            straight(x + w, y + h, x, y + h), straight(x, y + h, x, y)};
}

// 9 units long, and used only in cases that hide it, so a segment of length 9 in a result shows
// that a hidden use was cut.
const char* const kShapeDefs = R"svg(<defs><path id="shape" d="M 0 0 L 9 0"/></defs>)svg";

// Hidden and visible paths in a case have different lengths, so the segment that comes back tells
// which one was kept. In the specificity case, path 1 is shown by its id rule, 2 is hidden by the
// type rule, 3 is shown by the later .x rule, 4 is hidden by !important in spite of its style
// attribute, and 5 is shown because its style attribute beats the type rule.
TEST(SvgConstructs, EachConstructIsCutAsItIsDrawn) {
    struct Case {
        const char* name;
        std::string content;
        // One inner list per path, in drawing order, after every transform; an empty outer list
        // means nothing is cut. Scaling by 2 about the page's centre keeps (50, 50) and moves (60,
        // 50) to (70, 50). translateX(1in) moves a path by 96 units, and the attribute's
        // translate(50 50) adds nothing because the property replaces it.
        std::vector<bezier_list> expected;
        // Markup placed before the cut layer: definitions, symbols or a style sheet.
        std::string outside = "";
        // Leaves room for rounding in converted lengths: 4Q is 1 mm, or 96 / 25.4 = 3.78 units,
        // and 3vw is 3 percent of 133.33, which is 4.
        double tolerance = 1e-12;
    };
    // Nested viewports, traced: a 50 unit viewport over a 10 unit viewBox scales by 5, so 0 to 10
    // at x = 10 becomes 10 to 60. For 40 by 20 over 10 by 10, meet takes the smaller scale, 2, and
    // xMax pushes the 20 wide drawing right by 20; slice takes the larger, 4, and the line ends at
    // (40, 40), 20 below the viewport, uncut by its clip. With width auto the viewport is 100 by
    // 50, the scale 5, and centring adds 25, giving 25 to 75.
    const std::vector<Case> cases = {
        // Nested viewports; their clip is not cut.
        {"nested svg: position, size and viewBox",
         R"svg(<svg x="10" y="20" width="50" height="50" viewBox="0 0 10 10"><path d="M 0 0 L 10 0"/></svg>)svg",
         {{straight(10, 20, 60, 20)}}},
        {"nested svg without a viewBox is moved by x and y",
         R"svg(<svg x="5" y="5"><path d="M 0 0 L 1 0"/></svg>)svg",
         {{straight(5, 5, 6, 5)}}},
        {"nested svg: preserveAspectRatio meet",
         R"svg(<svg width="40" height="20" viewBox="0 0 10 10" preserveAspectRatio="xMaxYMax meet"><path d="M 0 0 L 10 10"/></svg>)svg",
         {{straight(20, 0, 40, 20)}}},
        {"nested svg: slice, and what lies outside its viewport is still cut",
         R"svg(<svg width="40" height="20" viewBox="0 0 10 10" preserveAspectRatio="xMinYMin slice"><path d="M 0 0 L 10 10"/></svg>)svg",
         {{straight(0, 0, 40, 40)}}},
        {"percentages refer to the nearest viewport",
         R"svg(<svg width="50%" height="50%" viewBox="0 0 1 1"><rect width="100%" height="50%"/></svg>)svg",
         {box(0, 0, 50, 25)}},
        {"nested svg: auto size is the viewport's, a broken preserveAspectRatio its default",
         R"svg(<svg width="auto" height="50" viewBox="0 0 10 10" preserveAspectRatio="xMidYMid fill"><path d="M 0 0 L 10 0"/></svg>)svg",
         {{straight(25, 0, 75, 0)}}},
        {"nested svg of zero width draws nothing",
         R"svg(<svg width="0" height="10"><path d="M 0 0 L 1 0"/></svg>)svg",
         {}},
        // Symbols and uses.
        {"symbol with a viewBox, drawn by a use of its size",
         R"svg(<use href="#s" x="10" y="10" width="20" height="20"/>)svg",
         {{straight(10, 10, 30, 10)}},
         R"svg(<defs><symbol id="s" viewBox="0 0 10 10"><path d="M 0 0 L 10 0"/></symbol></defs>)svg"},
        {"symbol without a viewBox",
         R"svg(<use xlink:href="#t" x="3"/>)svg",
         {{straight(3, 0, 4, 1)}},
         R"svg(<symbol id="t"><path d="M 0 0 L 1 1"/></symbol>)svg"},
        {"a symbol is drawn only through a use",
         R"svg(<symbol id="u"><path d="M 0 0 L 1 0"/></symbol>)svg",
         {}},
        {"use of an svg: the use's size, or the svg's own",
         R"svg(<use href="#v" width="20" height="20"/><use href="#v" x="5"/>)svg",
         {{straight(0, 0, 20, 0)}, {straight(5, 0, 15, 0)}},
         R"svg(<defs><svg id="v" width="10" height="10" viewBox="0 0 1 1"><path d="M 0 0 L 1 0"/></svg></defs>)svg"},
        // Conditional processing.
        {"switch: only the first child whose conditions hold",
         R"svg(<switch><path systemLanguage="fr" d="M 0 0 L 1 0"/><path systemLanguage="de, en-GB" d="M 0 0 L 2 0"/><path d="M 0 0 L 3 0"/></switch>)svg",
         {{straight(0, 0, 2, 0)}}},
        {"switch: required extensions never hold, foreign elements are passed over",
         R"svg(<switch><g requiredExtensions="http://example.org/ext"><path d="M 0 0 L 1 0"/></g><o:thing xmlns:o="urn:other"/><path d="M 0 0 L 4 0"/></switch>)svg",
         {{straight(0, 0, 4, 0)}}},
        {"conditions outside a switch",
         R"svg(<path systemLanguage="fr" d="M 0 0 L 1 0"/><path systemLanguage="en" d="M 0 0 L 5 0"/>)svg",
         {{straight(0, 0, 5, 0)}}},
        // Hidden shapes are not cut.
        {"display:none from the attribute, the style, a group, a use",
         R"svg(<path display="none" d="M 0 0 L 1 0"/><g style="display:none"><path d="M 0 0 L 2 0"/></g>)svg"
         R"svg(<use href="#shape" display="none"/><g display="none"><g display="inline"><path d="M 0 0 L 3 0"/></g></g>)svg"
         R"svg(<path d="M 0 0 L 5 0"/>)svg",
         {{straight(0, 0, 5, 0)}},
         kShapeDefs},
        {"display:none on the element a use refers to",
         R"svg(<use href="#h"/>)svg",
         {},
         R"svg(<defs><path id="h" display="none" d="M 0 0 L 9 0"/></defs>)svg"},
        {"visibility is inherited, and a child may be visible again",
         R"svg(<g visibility="hidden"><path d="M 0 0 L 1 0"/><path visibility="visible" d="M 0 0 L 2 0"/></g>)svg"
         R"svg(<path style="visibility:collapse" d="M 0 0 L 3 0"/><use href="#shape" visibility="hidden"/>)svg",
         {{straight(0, 0, 2, 0)}},
         kShapeDefs},
        // Style sheets.
        {"class rule",
         R"svg(<path class="st0" d="M 0 0 L 1 0"/><path class="st1" d="M 0 0 L 3 0"/>)svg",
         {{straight(0, 0, 3, 0)}},
         "<style>.st0{display:none}</style>"},
        {"specificity, order, the style attribute and !important",
         R"svg(<path id="a" d="M 0 0 L 1 0"/><path d="M 0 0 L 2 0"/><path class="x" d="M 0 0 L 3 0"/>)svg"
         R"svg(<path class="x y" style="display:inline" d="M 0 0 L 4 0"/><path style="display:inline" d="M 0 0 L 5 0"/>)svg",
         {{straight(0, 0, 1, 0)}, {straight(0, 0, 3, 0)}, {straight(0, 0, 5, 0)}},
         R"svg(<style type="text/css"><![CDATA[ path{display:none} #a{display:inline} )svg"
         R"svg(.x{display:none} /* later wins */ .x{display:inline} .y{display:none !important} ]]></style>)svg"},
        {"descendant, child and grouped selectors",
         R"svg(<g class="off"><g><path d="M 0 0 L 1 0"/></g></g><path id="gone" d="M 0 0 L 2 0"/>)svg"
         R"svg(<g><rect class="h" width="1" height="1"/></g><a><rect class="h" x="10" width="1" height="1"/></a>)svg"
         R"svg(<path class="off" d="M 0 0 L 3 0"/>)svg",
         {box(10, 0, 1, 1), {straight(0, 0, 3, 0)}},
         "<style>g.off path, #gone { display: none } g > rect.h { visibility: hidden }</style>"},
        {"a rule with a selector this program does not read is dropped whole",
         R"svg(<path class="z" d="M 0 0 L 1 0"/>)svg",
         {{straight(0, 0, 1, 0)}},
         "<style>@import url(elsewhere.css); path:hover, .z{display:none}</style>"},
        // CSS transforms.
        {"the transform property, with units",
         R"svg(<path style="transform: translate(10px, 0) rotate(90deg)" d="M 0 0 L 1 0"/>)svg",
         {{straight(10, 0, 10, 1)}}},
        {"the transform property of a rule wins over the attribute",
         R"svg(<path class="t" transform="translate(50 50)" d="M 0 0 L 1 0"/>)svg",
         {{straight(96, 0, 97, 0)}},
         "<style>.t{transform:translateX(1in)}</style>"},
        {"transform-origin as an attribute",
         R"svg(<path transform="rotate(90)" transform-origin="10 10" d="M 10 10 L 20 10"/>)svg",
         {{straight(10, 10, 10, 20)}}},
        {"transform-origin keywords, of the viewport",
         R"svg(<path transform="scale(2)" transform-origin="center" d="M 50 50 L 60 50"/>)svg"
         R"svg(<path style="transform: scale(2); transform-origin: right bottom" d="M 100 100 L 90 100"/>)svg",
         {{straight(50, 50, 70, 50)}, {straight(100, 100, 80, 100)}}},
        // Names.
        {"SVG elements under another prefix; other namespaces' elements are not drawn",
         R"svg(<s:g xmlns:s="http://www.w3.org/2000/svg" transform="translate(1 0)"><s:path d="M 0 0 L 1 0"/></s:g>)svg"
         R"svg(<o:path xmlns:o="urn:other" d="M 0 0 L 5 0"/>)svg",
         {{straight(1, 0, 2, 0)}}},
        {"units Q and vw, vh, vmin, vmax (of the page, 133.3 px square)",
         R"svg(<line x2="4Q"/><line x1="3vw" y1="3vh" x2="3vmin" y2="3vmax"/>)svg",
         {{straight(0, 0, 96 / 25.4, 0)}, {straight(4, 4, 4, 4)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the number of paths and their coordinates matter here: a hidden path that slips
        // through makes an extra list.
        test::expectSegmentLists(cutPaths(c.content, c.outside), c.expected, c.tolerance);
    }
}

// SVG 2's "auto" radii: the other radius stands in for a missing, "auto" or (rect) negative one.
TEST(SvgConstructs, AutoRadiiAreTheOtherRadius) {
    // Each shape is paired with one that spells out the radii it should end up with, so no curve
    // coordinates need to be written here. A rect with rx -1 and ry 2 must come out as one with
    // both radii 2.
    const struct {
        const char* written;
        const char* meaning;
    } cases[] = {
        {R"svg(<rect width="20" height="10" rx="-1" ry="2"/>)svg",
         R"svg(<rect width="20" height="10" rx="2" ry="2"/>)svg"},
        {R"svg(<rect width="20" height="10" rx="auto" ry="3"/>)svg",
         R"svg(<rect width="20" height="10" rx="3" ry="3"/>)svg"},
        {R"svg(<rect width="20" height="10" ry="4"/>)svg",
         R"svg(<rect width="20" height="10" rx="4" ry="4"/>)svg"},
        {R"svg(<ellipse cx="10" cy="10" rx="auto" ry="4"/>)svg",
         R"svg(<circle cx="10" cy="10" r="4"/>)svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::vector<bezier_list> expected = cutPaths(c.meaning);
        // Fatal, because the loop below reads the first path.
        ASSERT_EQ(expected.size(), 1u);
        bool curved = false;
        // A straight segment has its first control point on its start point, so a control point
        // anywhere else marks a curve.
        for (const bezier& b : expected[0]) curved |= !(b.p0.x == b.p1.x && b.p0.y == b.p1.y);
        // The expected shape comes from the same program as the tested one. If radii were ignored
        // altogether, both would be sharp rectangles and agree, so the expected one must first
        // prove to be rounded.
        EXPECT_TRUE(curved) << "rounded";
        // Tolerance 0: once the radii are settled, both shapes go through the same arithmetic and
        // must agree exactly.
        test::expectSegmentLists(cutPaths(c.written), expected, 0);
    }
}

// Internal entities are expanded where geometry is read: in attributes and as markup.
TEST(SvgConstructs, InternalEntitiesAreExpanded) {
    // The entities cover the different places a reference can stand: the namespace itself, a whole
    // attribute value, an element with another reference nested in it, and text. The sticker's
    // markup uses single quotes because the entity's value is in double quotes. The layer's name
    // is written in character references, so the cut layer is found only if those are resolved as
    // well.
    const std::string text =
        "<!DOCTYPE svg [\n"
        "  <!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n"
        "  <!ENTITY d \"M 0 0 L 7 0\">\n"
        "  <!ENTITY sticker \"<path d='&d;' transform='translate(0 1)'/>\">\n"
        "  <!ENTITY far SYSTEM \"file:///etc/passwd\">\n"
        "  <!ENTITY % parameter \"ignored\">\n"
        "]>\n"
        "<svg xmlns=\"&ns_svg;\" width=\"100pt\" height=\"100pt\" viewBox=\"0 0 100 100\">\n"
        "<g id=\"&#x5207;&#x5272;&#x5C42;\"><path d=\"&d;\"/>&sticker;<text>&far;</text></g>\n"
        "</svg>\n";
    const cli::SvgSheet sheet = cli::SvgSheet::fromText(text, "entities.svg");
    // The first path is the d entity used directly. The second is the same line from the sticker,
    // moved down by its translate(0 1), so it lies at y = 1. The text with the external reference
    // adds nothing to cut.
    test::expectSegmentLists(test::cutSegments(sheet),
                             {{straight(0, 0, 7, 0)}, {straight(0, 1, 7, 1)}}, 0);
    // Written back as written: every reference kept, the external one never loaded.
    EXPECT_EQ(sheet.text(), text);
}

// Geometry that cannot be read is refused whole, naming the element and its line: a cutting job
// is no place for part of a shape.
TEST(SvgConstructs, BrokenGeometryIsRefusedWhole) {
    const struct {
        const char* content;
        // A part of the message, from the file name and line to the value at fault; what follows
        // it may vary.
        const char* message;
    } cases[] = {
        {R"svg(<path id="p" d="M 0 0 L 10"/>)svg",
         "test.svg:2: <path id=\"p\">: its path data is not valid: d=\"M 0 0 L 10\""},
        {R"svg(<polygon id="p" points="0 0 10 10 20"/>)svg",
         "test.svg:2: <polygon id=\"p\">: points=\"0 0 10 10 20\" has an odd number"},
        {R"svg(<g transform="turn(3)"><path d="M 0 0 L 1 0"/></g>)svg",
         "test.svg:2: <g>: transform=\"turn(3)\" is not a transform"},
        {R"svg(<path style="transform: translate(50%)" d="M 0 0 L 1 0"/>)svg",
         "test.svg:2: <path>: the transform property \"translate(50%)\" is not a transform"},
        {R"svg(<path transform="scale(2)" transform-origin="middle" d="M 0 0 L 1 0"/>)svg",
         "test.svg:2: <path>: transform-origin \"middle\" is not an origin"},
        {R"svg(<use href="#nowhere"/>)svg",
         "test.svg:2: <use>: refers to #nowhere, which the document does not have"},
        {R"svg(<svg width="ten"><path d="M 0 0 L 1 0"/></svg>)svg",
         "test.svg:2: <svg>: width=\"ten\" is not a length"},
    };
    // Each case breaks one value: a lineto with one coordinate missing, five numbers where points
    // need pairs, an unknown transform function, a percentage in translate, an unknown origin
    // keyword, a reference to an id that does not exist, and a width that is no length. SVG
    // renderers draw a broken path up to its error; here the whole sheet is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        try {
            cutPaths(std::string("\n") + c.content + R"svg(<path d="M 0 0 L 1 1"/>)svg");
            // Reached only if nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "not refused";
        } catch (const cli::UserError& error) {
            // Only UserError is caught, so any other exception fails the test instead of passing
            // for a refusal.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace tarnis
