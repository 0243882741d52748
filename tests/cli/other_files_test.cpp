// Files that are not the verb's to replace: a drawing, a photo, notes, named by a slip of -o or
// lying in run's folder. Each verb refuses to write onto a file of another kind than it writes
// unless given --force, naming the file and what it holds; a file of its own kind, an empty one
// and the sheet itself (for the verbs that change it in place) are written as before.
#include <gtest/gtest.h>

#include "file_kinds.h"
#include "program_support.h"

namespace tarnis {
namespace {

using test::ChildResult;
using test::layer;
using test::readAll;
using test::svgDocument;
using test::TemporaryFolder;
using test::writeAll;

// One sheet serves all the verbs: it already has its marks, a path to cut and a layer titled with
// a number, so a run that fails in these tests does not fail for want of one of them.
const std::string kSheet =
    svgDocument(layer(layer_title::marks,
                      R"svg(<circle cx="10" cy="10" r="2"/><circle cx="90" cy="10" r="2"/>)svg"
                      R"svg(<circle cx="10" cy="90" r="2"/><circle cx="90" cy="90" r="2"/>)svg") +
                    layer(layer_title::cut, R"svg(<path d="M 10 10 L 90 10"/>)svg") +
                    layer(qrLayerTitle("50000009"), ""),
                test::kRoomyPointPage);
// The declaration and the comment stand before the root element, so the kind can't be told from
// the opening characters alone.
const std::string kDrawing =
    "<?xml version=\"1.0\"?>\n<!-- a customer's logo -->\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle r=\"4\"/></svg>";
const std::string kPdf = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n1 0 obj\n";
const std::string kPng = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
const std::string kJpeg = "\xFF\xD8\xFF\xE0\0\x10JFIF";
const std::string kJob = "MD0,0,1129,1129,4;IN;PA;SP1;SP2;PU0,0;PD0,1129;PU;!PG;";
const std::string kNotes = "Order 1234: 500 stickers, matte\n";
const std::string kPage = "<!DOCTYPE html>\n<html><body>price list</body></html>";

// One file that already stands where a verb will write. The target is relative to the test's
// folder, and held is what the file contains beforehand.
struct Case {
    const char* verb;
    const char* target;
    std::string held;
    const char* says;  // what the message says it holds; nullptr: written
};

// run is given only its output folder, so for it the target must be a name that run itself writes
// there, such as out/sheet.pdf. The other verbs get the target through -o. The counter file is
// always the folder's own, so no test spends a number from elsewhere.
std::vector<std::string> commandFor(const TemporaryFolder& f, const Case& c) {
    const std::string verb = c.verb;
    if (verb == "run")
        return {"run", f / "sheet.svg", "--out", f / "out", "--counter", f / "c.ini"};
    std::vector<std::string> command = {verb, f / "sheet.svg", "-o", f / c.target};
    if (verb == "qr") command.insert(command.end(), {"--counter", f / "c.ini"});
    return command;
}

TEST(OtherFiles, NoVerbReplacesAFileOfAnotherKind) {
    const std::vector<Case> cases = {
        {"pdf", "other.svg", kDrawing, "holds an SVG drawing, not a PDF"},
        {"pdf", "photo.pdf", kJpeg, "holds a JPEG picture, not a PDF"},
        {"pdf", "old.pdf", kPdf, nullptr},
        {"pdf", "empty.pdf", "", nullptr},
        {"marks", "logo.pdf", kPdf, "holds a PDF, not an SVG sheet"},
        {"marks", "notes.txt", kNotes, "holds a text file, not an SVG sheet"},
        {"marks", "other.svg", kDrawing, nullptr},
        {"qr", "page.html", kPage, "holds an HTML page, not an SVG sheet"},
        {"qr", "picture.png", kPng, "holds a PNG picture, not an SVG sheet"},
        {"qr", "other.svg", kDrawing, nullptr},
        {"cut", "logo.svg", kDrawing, "holds an SVG drawing, not a job file"},
        {"cut", "notes.plt", kNotes, "holds a text file, not a job file"},
        {"cut", "old.plt", kJob, nullptr},
        {"run", "out/sheet.pdf", kDrawing, "holds an SVG drawing, not a PDF"},
        {"run", "out/sheet-preview.png", kJpeg, "holds a JPEG picture, not a PNG picture"},
        {"run", "out/sheet.svg", kPdf, "holds a PDF, not an SVG sheet"},
        {"run", "out/sheet.pdf", kPdf, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " onto " + c.target);
        // Every case runs twice. With --force even a file of another kind must be replaced, and a
        // file that was acceptable without it must still be written.
        for (const bool force : {false, true}) {
            // A fresh folder for each round: otherwise the forced round would meet what the first
            // one left behind.
            TemporaryFolder folder;
            ::mkdir((folder / "out").c_str(), 0755);
            writeAll(folder / "sheet.svg", kSheet);
            // Starts the count at a known value, so that a refused run can be shown to have issued
            // no number.
            writeAll(folder / "c.ini", "[TARNISAIOP]\r\nQRCODE=50000020\r\n");
            writeAll(folder / c.target, c.held);
            std::vector<std::string> command = commandFor(folder, c);
            if (force) command.push_back("--force");
            const ChildResult result = test::runInChild(command);
            // Refusal is expected only for a file of another kind without --force. The other three
            // combinations must succeed.
            if (c.says && !force) {
                EXPECT_EQ(result.status, 1);
                // The / binds before the +, so this looks for the full path, a blank and then the
                // phrase, which ties the phrase to the right file.
                EXPECT_NE(result.err.find(folder / c.target + " " + c.says), std::string::npos)
                    << result.err;
                EXPECT_NE(result.err.find("nothing written"), std::string::npos) << result.err;
                EXPECT_NE(result.err.find("--force to replace it"), std::string::npos)
                    << result.err;
                // The refusal has to come before the first write and before a number is issued:
                // target, sheet and counter must all be byte for byte as they were.
                EXPECT_EQ(readAll(folder / c.target), c.held);
                EXPECT_EQ(readAll(folder / "sheet.svg"), kSheet);
                EXPECT_EQ(readAll(folder / "c.ini"), "[TARNISAIOP]\r\nQRCODE=50000020\r\n")
                    << "a number was spent";
            } else {
                EXPECT_EQ(result.status, 0) << result.err;
                // An exit status of 0 alone would not show that the target was written, so its
                // bytes must also differ from those put there.
                EXPECT_NE(readAll(folder / c.target), c.held);
            }
        }
    }
}

// The verbs that change the sheet write onto it in place, and onto it through another name.
TEST(OtherFiles, TheSheetItselfIsStillWrittenInPlace) {
    TemporaryFolder folder;
    writeAll(folder / "sheet.svg", kSheet);
    // The link gives the sheet a second name with another extension, so the verb has to go by the
    // file it reaches and not by how it is called.
    ASSERT_EQ(::symlink("sheet.svg", (folder / "same.txt").c_str()), 0);
    const ChildResult marks =
        test::runInChild({"marks", folder / "sheet.svg", "-o", folder / "same.txt"});
    EXPECT_EQ(marks.status, 0) << marks.err;
    // Without -o the verb writes onto the sheet. No counter file exists yet, and the count then
    // begins at 50000001, the number looked for below.
    const ChildResult qr =
        test::runInChild({"qr", folder / "sheet.svg", "--counter", folder / "c.ini"});
    EXPECT_EQ(qr.status, 0) << qr.err;
    EXPECT_NE(readAll(folder / "sheet.svg").find(qrLayerTitle("50000001")), std::string::npos);
}

// What a file holds, told from its first bytes, as the messages say it.
TEST(OtherFiles, KindsAreToldFromTheFirstBytes) {
    TemporaryFolder folder;
    // Here other is the phrase expected in the message, and no value means that the file may be
    // replaced. The first bytes may be a byte order mark, UTF-16 text or a DOCTYPE with its own >
    // inside, and the root may carry a prefix, as in svg:svg. Starting with MD is not enough for a
    // job file: the five bytes with a NUL among them count as other data.
    struct Kind {
        std::string bytes;
        cli::OutputKind kind;
        std::optional<std::string> other;
    } kinds[] = {
        {kDrawing, cli::OutputKind::svgSheet, std::nullopt},
        {"\xEF\xBB\xBF<!DOCTYPE svg [ <!ENTITY a \"b\"> ]>\n<svg:svg xmlns:svg=\"x\"/>",
         cli::OutputKind::svgSheet, std::nullopt},
        {std::string("\xFF\xFE<\0s\0v\0g\0 \0/\0>\0", 14), cli::OutputKind::svgSheet, std::nullopt},
        {kDrawing, cli::OutputKind::pdf, "an SVG drawing"},
        {"<?xml version=\"1.0\"?><office:document/>", cli::OutputKind::svgSheet,
         "an XML document (<office:document>)"},
        {"PK\x03\x04....", cli::OutputKind::jobFile, "a ZIP archive (or an office file)"},
        {kJob, cli::OutputKind::jobFile, std::nullopt},
        {"IN;SP1;PU0,0;", cli::OutputKind::jobFile, std::nullopt},
        {std::string("MD\0\x01\x02", 5), cli::OutputKind::jobFile, "data of another kind"},
        {"", cli::OutputKind::pdf, std::nullopt},
    };
    for (const Kind& k : kinds) {
        // The name has no extension and stays the same for each entry, so only the bytes can
        // decide the answer.
        writeAll(folder / "f", k.bytes);
        EXPECT_EQ(cli::otherKindIn(folder / "f", k.kind), k.other) << k.bytes;
    }
    // A file that does not exist holds nothing to protect, so it gives the same answer as an empty
    // one.
    EXPECT_EQ(cli::otherKindIn(folder / "missing", cli::OutputKind::pdf), std::nullopt);
}

}  // namespace
}  // namespace tarnis
