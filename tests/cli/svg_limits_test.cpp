// Sheets made to hurt: whatever a small file can make big is bounded and refused with a message
// that names the limit; what a big but honest file needs still works. And in-place edits keep the
// file's encoding and its entity references.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "commands.h"
#include "sheet_drawing.h"
#include "svg_test_support.h"

namespace tarnis {
namespace {

using test::layer;
using test::TemporaryFolder;

// The same four marks go into each sheet that sheetWithCut builds, so a case differs from an
// ordinary sheet only in its cut layer, its page or the text around them.
const std::string kMarks = layer(
    layer_title::marks, R"svg(<circle cx="10" cy="10" r="2"/><circle cx="90" cy="10" r="2"/>)svg"
    R"svg(<circle cx="10" cy="90" r="2"/><circle cx="90" cy="90" r="2"/>)svg");

// The outside text lands inside the root element, ahead of the layers. A DOCTYPE or an XML
// declaration has to come before the root, so the cases put those in front of the returned string.
std::string sheetWithCut(const std::string& cut, const std::string& outside = "",
                         const std::string& page = test::kPointPage) {
    return test::svgDocument(outside + kMarks + layer(layer_title::cut, cut), page);
}

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

// Binary mode keeps line ends and zero bytes as they are, which the byte comparison with the input
// needs. A file that cannot be opened reads as an empty string.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the command opens it.
void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Outcome {
    int status = 0;
    std::string err;
};

// The command runs inside the test process, so running out of stack on a deeply nested sheet would
// bring down the whole test program. What it writes to the standard output is dropped.
Outcome run(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const int status = cli::runCommandLine(arguments, out, err);
    return {status, err.str()};
}

TEST(SvgLimits, WhatAFileCanMakeBigIsBounded) {
    // Every group draws the one before it twice, so u1 draws 2 shapes, u2 draws 4 and u30 draws 2
    // to the 30th, 1,073,741,824, from a few lines of text.
    std::string uses = R"svg(<path id="u0" d="M 20 20 L 21 21"/>)svg";
    for (int i = 1; i <= 30; ++i)
        uses += "<g id=\"u" + std::to_string(i) + "\"><use href=\"#u" + std::to_string(i - 1) +
                "\"/><use href=\"#u" + std::to_string(i - 1) + "\"/></g>";
    std::string laughs = "<!DOCTYPE svg [<!ENTITY lol0 \"lollollollollollollollollollol\">";
    // Each entity holds ten references to the one before, so lol9 stands for 10 to the 9th copies
    // of lol0. That is fewer than 16 levels, so the limit on expanded size has to stop it, not the
    // one on depth.
    for (int i = 1; i <= 9; ++i)
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"" +
                  repeated("&lol" + std::to_string(i - 1) + ";", 10) + "\">";
    laughs += "]>";
    // An accepted sheet has status 0 and an empty message, which is found in any error text, so
    // for those cases only the status and the files are really checked.
    struct Case {
        const char* name;
        std::string sheet;
        const char* verb;
        int status;
        const char* message;
    };
    // Limits are tried from both sides where honest files come close: a 5.5 m roll passes and a 60
    // m page does not. No element has the class "out", so matching ".out g g path" can climb
    // through all 10,000 groups before it fails. The polyline repeats 200,001 points because n
    // points make n - 1 segments.
    const std::vector<Case> cases = {
        {"10,000 nested groups: read without a call per level",
         sheetWithCut(repeated("<g>", 10000) + R"svg(<path d="M 20 20 L 30 30"/>)svg" +
                      repeated("</g>", 10000)),
         "cut", 0, ""},
        {"10,000 nested groups under a style sheet and a namespace declared below the root",
         sheetWithCut(R"svg(<o:x xmlns:o="urn:o"/><g class="in">)svg" + repeated("<g>", 10000) +
                          R"svg(<path d="M 20 20 L 30 30"/>)svg" + repeated("</g>", 10000) + "</g>",
                      "<style>.out g g path, .in > g > g { visibility: visible }</style>"),
         "cut", 0, ""},
        {"30 nested pairs of uses (a billion shapes)",
         sheetWithCut(R"svg(<use href="#u30"/>)svg", "<defs>" + uses + "</defs>"), "cut", 1,
         "draws more than 100000 elements through <use> and entities, the most a layer may draw"},
        {"a use inside what it refers to",
         sheetWithCut(R"svg(<g id="loop"><use href="#loop"/></g>)svg"), "cut", 1,
         "<use>: refers back to itself"},
        {"scale(1e300) on a circle",
         sheetWithCut(R"svg(<circle id="c" transform="scale(1e300)" r="1"/>)svg"), "cut", 1,
         "<circle id=\"c\"> on layer \xE5\x88\x87\xE5\x89\xB2\xE5\xB1\x82 has a point the "
         "plotter cannot reach: after its transforms it lies farther than 10,000,000 points"},
        {"an arc radius of 1e308",
         sheetWithCut(R"svg(<path id="a" d="M 20 20 A 1e308 1e308 0 1 1 30 20"/>)svg"), "cut", 1,
         "<path id=\"a\"> on layer \xE5\x88\x87\xE5\x89\xB2\xE5\xB1\x82 has a point the plotter "
         "cannot reach"},
        {"a path of 200,000 segments",
         sheetWithCut("<path id=\"long\" d=\"M 20 20 " + repeated("L 30 30 ", 200000) + "\"/>"),
         "cut", 1,
         "<path id=\"long\">: its path data has more than 100000 segments, the most one path may "
         "have"},
        {"a polyline of 200,000 segments",
         sheetWithCut("<polyline points=\"" + repeated("1 2 ", 200001) + "\"/>"), "cut", 1,
         "its points make more than 100000 segments"},
        {"a billion laughs in an attribute",
         laughs + sheetWithCut(R"svg(<path d="M 20 20 L 30 30 &lol9;"/>)svg"), "cut", 1,
         "when its entities are expanded, the most this program expands"},
        {"entities that refer to each other",
         "<!DOCTYPE svg [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>" +
             sheetWithCut(R"svg(<path d="&a;"/>)svg"),
         "cut", 1, "is nested more than 16 deep, the most this program expands"},
        {"markup that holds itself",
         "<!DOCTYPE svg [<!ENTITY m \"<g>&m;</g>\">]>" + sheetWithCut("&m;"), "cut", 1,
         "is nested more than 16 deep"},
        {"a roll of 5.5 m", sheetWithCut("", "", R"svg(width="5500mm" height="1000mm")svg"),
         "marks", 0, ""},
        {"a page of 60 m", sheetWithCut("", "", R"svg(width="60000mm" height="1000mm")svg"),
         "marks", 1, "the page is 60 x 1 m; a sheet may be at most 50 m on a side"},
        {"an encoding that could not be written back",
         R"svg(<?xml version="1.0" encoding="windows-1252"?>)svg" + sheetWithCut(""), "marks", 1,
         "is written in the encoding windows-1252, which this program cannot write back: save it "
         "as UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case means that an output file found below was written by this
        // run.
        TemporaryFolder folder;
        const std::string sheet = folder / "sheet.svg", output = folder / "out.file";
        write(sheet, c.sheet);
        const Outcome outcome = run({c.verb, sheet, "-o", output});
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        // The output exists exactly when the command succeeded: a refused sheet must not leave a
        // partial file behind.
        EXPECT_EQ(::access(output.c_str(), F_OK) == 0, c.status == 0);
        EXPECT_EQ(read(sheet), c.sheet);
    }
}

// Covers characters of up to three UTF-8 bytes, each of which becomes one 16-bit unit; there are
// no surrogate pairs, and the input must be well formed because the continuation bytes are read
// unchecked. The bytes C3 A9 give the code 0xE9 and come out as E9 00. The caller adds the byte
// order mark.
std::string utf16le(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        int length = 1;
        // The longer form is tested first, since a lead byte of 0xE0 or more would also pass the
        // test for 0xC0.
        if (c >= 0xE0) {
            code = c & 0x0F;
            length = 3;
        } else if (c >= 0xC0) {
            code = c & 0x1F;
            length = 2;
        }
        for (int k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
        i += static_cast<std::size_t>(length);
        out += static_cast<char>(code & 0xFF);
        out += static_cast<char>(code >> 8);
    }
    return out;
}

// In-place edits write the sheet back in the encoding it came in, so that every other program
// still reads it; references stay references.
TEST(SvgLimits, EditsKeepTheEncodingAndTheReferences) {
    const std::string body = layer("Art", "<text>Caf\xC3\xA9 &shop;</text>");
    const std::string doctype = "<!DOCTYPE svg [<!ENTITY shop \"Tarnis\">]>\n";
    // The bytes to be kept are a std::string because the UTF-16 ones contain zeros, where a C
    // string would end. For the same reason that case gives the length, 10: the mark and four
    // characters of two bytes. An unbroken "<?xml" must be absent there, since it would mean
    // eight-bit text was written.
    struct Case {
        const char* name;
        std::string bytes;
        std::string kept;      // bytes the edited file still has
        const char* notThere;  // and bytes it must not have
    };
    const std::string utf16Text =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + doctype + test::svgDocument(body) + "\n";
    const std::vector<Case> cases = {
        {"UTF-16 with its byte order mark", "\xFF\xFE" + utf16le(utf16Text),
         std::string("\xFF\xFE<\0?\0x\0m\0l\0", 10), "<?xml"},
        {"ISO-8859-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + doctype +
             test::svgDocument(layer("Art", "<text>Caf\xE9 &shop;</text>")) + "\n",
         "Caf\xE9 &shop;", "Caf\xC3"},
        {"UTF-8", doctype + test::svgDocument(body), "Caf\xC3\xA9 &shop;", "&amp;shop;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cli::SvgSheet sheet = cli::SvgSheet::fromText(c.bytes, "sheet.svg");
        cli::drawMarksAndGuides(sheet, SheetSettings());
        const std::string written = sheet.text();
        EXPECT_NE(written.find(c.kept), std::string::npos);
        EXPECT_EQ(written.find(c.notThere), std::string::npos);
        // Read back: the same layers, the marks where they were drawn.
        const cli::SvgSheet again = cli::SvgSheet::fromText(written, "sheet.svg");
        // The layer titles have characters that ISO-8859-1 has no bytes for, so finding both
        // layers again shows that their names survived in that encoding too.
        EXPECT_TRUE(again.layer(layer_title::marks));
        EXPECT_TRUE(again.layer(layer_title::cut));
        EXPECT_EQ(cli::markPoints(again).size(), 4u);
        // What prints is UTF-8 and says so.
        const std::string printed = sheet.printText();
        EXPECT_NE(printed.find("Caf\xC3\xA9 &shop;"), std::string::npos);
        // The old encoding's name must be gone, as a declaration that still gave it would
        // contradict the UTF-8 bytes that follow.
        EXPECT_EQ(printed.find("UTF-16"), std::string::npos);
        EXPECT_EQ(printed.find("ISO-8859-1"), std::string::npos);
    }
}

}  // namespace
}  // namespace tarnis
