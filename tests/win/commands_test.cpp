// The "M", "Q", "O" and "S" commands against host documents: marks and guide layers, job numbers
// and the QR label, the document copy, and the save dialog around the job file.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "commands.h"
#include "counter_file.h"
#include "hosted_export.h"
#include "job_file_dialog.h"

namespace {

using hostsim::Art;
using hostsim::ArtKind;
using hostsim::Layer;
using hostsim::Point;
using tarnis_test::HostedExport;

using tarnis_test::kAssist;
using tarnis_test::kCrease;
using tarnis_test::kCut;
using tarnis_test::kExtra;
using tarnis_test::kMarks;
using tarnis_test::kQrPrefix;

// These strings build on one another, so their order matters: globals in one source file are
// initialised from top to bottom, and a path placed above the one it extends would be built from
// an empty string.
const std::string kPublicDocuments = "C:\\Users\\Public\\Documents";
const std::string kCommonFolder = kPublicDocuments + "\\TarnisCommonPlugin";
const std::string kJobFolder = kCommonFolder + "\\QR Jobs";
const std::string kCounterFile = kPublicDocuments + "\\MyPlugin.ini";
const std::string kCopy = kCommonFolder + "\\ABDOPQR.pdf";
// The name the document is first saved under, before the copy is found at kCopy. Tests block it
// with a folder to make the save fail, and check that no file is left there.
const std::string kCopyAsSaved = kCommonFolder + "\\ABDOPQR.ai";

// Notices are compared whole, so a change of wording in the commands has to be repeated here to
// the letter.
const std::string kNoNumberIssued =
    "No job number was issued: the job counter in C:\\Users\\Public\\Documents\\MyPlugin.ini "
    "could not be read or advanced.";
const std::string kCopyNotSaved = "The PDF copy was not saved: " + kCopy + " could not be written.";

// Millimetres to points, 72 to the inch: mm(9) is 9 / 25.4 * 72 = 25.51. The expected positions
// below are worked out with it from millimetre sizes.
double mm(double v) {
    return v / 25.4 * 72;
}

// Bounds that start inside out, so the first point added sets all four sides. With y growing
// upwards, top is the largest y. With no point added, centre() is infinity minus infinity, a NaN,
// and a comparison with EXPECT_NEAR then fails instead of passing by chance.
struct Box {
    double left = INFINITY, top = -INFINITY, right = -INFINITY, bottom = INFINITY;
    void add(Point p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::max(top, p.y);
        bottom = std::min(bottom, p.y);
    }
    Point centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

// Measures anchors only. For a curved outline this is the true extent only if its anchors lie at
// the outermost points.
Box anchorBox(const Art& art) {
    Box box;
    for (const auto& a : art.anchors) box.add(a.anchor);
    return box;
}

// Deletes from the bottom up, because RemoveDirectoryA removes only an empty folder. Results are
// not checked: a folder that does not exist finds nothing, fails to be removed and leaves things
// as they were.
void removeTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            // Following these two entries would recurse into the same folder without end, or climb
            // into its parent.
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            // DeleteFileA refuses a read-only file, so the attribute is cleared first. The folder
            // test below still works, since it reads the attributes stored in the search result.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        // The search keeps the folder open; it has to be closed before the folder itself can go.
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// Every test starts from a machine with the plug-in's folders and no counter file.
class Commands : public HostedExport {
protected:
    void SetUp() override {
        HostedExport::SetUp();
        // Clears a read-only flag that would make the deletion fail and let an old counter value
        // decide the next job number.
        SetFileAttributesA(kCounterFile.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(kCounterFile.c_str());
        removeTree(kCommonFolder);
        // CreateDirectoryA makes one level at a time, so the parent comes before the job folder.
        CreateDirectoryA(kCommonFolder.c_str(), nullptr);
        CreateDirectoryA(kJobFolder.c_str(), nullptr);
    }
    // Cleans up in the same way as SetUp, so nothing stays in the public folder after the last
    // test, and leaves the base class until the end.
    void TearDown() override {
        SetFileAttributesA(kCounterFile.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(kCounterFile.c_str());
        removeTree(kCommonFolder);
        HostedExport::TearDown();
    }
    std::vector<std::u16string> qrLayerTitles() {
        // Keeps the order of the document's layers. The prefix has to stand at the very start of
        // the title: rfind with position 0 cannot match further in.
        std::vector<std::u16string> titles;
        for (const auto& each : document().layers)
            if (each.title.rfind(kQrPrefix, 0) == 0) titles.push_back(each.title);
        return titles;
    }
    // Presses `press` from `sheet` with the `occurrence`-th host call named `call` failing. Where
    // that call comes is counted in a fault-free press from the same sheet first; `reset` puts
    // back what a press changes outside the document.
    std::optional<std::string> pressWithFailing(
        const hostsim::Document& sheet, const std::string& call, int occurrence,
        const std::function<tarnis::Notice()>& press, const std::function<void()>& reset = [] {}) {
        // The press runs twice from equal starting states, first to count and then to fail.
        // Without this reset and the one below, the second press would start from what the first
        // left behind, such as a counter already advanced.
        reset();
        host.setDocument(sheet);
        host.armFaults(0);
        press();
        host.disarmFaults();
        // Turns "the n-th call of this name" into a position among all recorded host calls, which
        // is what armFaults takes. Cases can so name a call without depending on how many others
        // come before it.
        const int point = tarnis_test::faultPointOf(host.faultPoints(), call, occurrence);
        // The point has to be above 0, because arming 0 is the fault-free setting. The recorded
        // calls are printed to show what the press really called.
        EXPECT_GT(point, 0) << ::testing::PrintToString(host.faultPoints());
        reset();
        host.setDocument(sheet);
        host.armFaults(point);
        const tarnis::Notice notice = press();
        host.disarmFaults();
        // Proves that the failure hit the intended call. If the two presses took different paths,
        // the same position could belong to another call and the case would test something else.
        EXPECT_EQ(host.injectedFault(), call);
        return tarnis_test::english(notice);
    }
    std::string storedCounter() {
        char text[64] = {};
        GetPrivateProfileStringA("TARNISAIOP", "QRCODE", "<none>", text, sizeof text,
                                 kCounterFile.c_str());
        return text;
    }
};

// --- "M" -------------------------------------------------------------------------------------

TEST_F(Commands, MarksSitAtTheirCentresOnAnA4Page) {
    EXPECT_EQ(tarnis::drawMarksAndGuides(*settings), std::nullopt);
    const Layer& marks = layer(kMarks);
    ASSERT_EQ(marks.art.size(), 4u);
    // Centres 9 mm in from each edge of a page 595.28 by 841.89 points: 25.51 from the left and
    // top, 595.28 - 25.51 = 569.77 across and -841.89 + 25.51 = -816.38 down. The order is top
    // left, top right, bottom left, bottom right.
    const Point expected[] = {
        {25.51, -25.51}, {569.76, -25.51}, {25.51, -816.38}, {569.76, -816.38}};
    for (size_t i = 0; i < 4; ++i) {
        const Box box = anchorBox(marks.art[i]);
        // The expected values are given to two decimals.
        EXPECT_NEAR(box.centre().x, expected[i].x, 0.01) << "mark " << i;
        EXPECT_NEAR(box.centre().y, expected[i].y, 0.01) << "mark " << i;
        // 14.17 points is mm(5), the diameter of a mark; half of it, 2.5 mm, returns in the tick
        // and frame distances below.
        EXPECT_NEAR(box.right - box.left, 14.17, 0.01) << "mark " << i;
        EXPECT_TRUE(marks.art[i].closed);
        EXPECT_TRUE(marks.art[i].style.fill);
        EXPECT_FALSE(marks.art[i].style.stroke);
        EXPECT_EQ(marks.art[i].style.fillColor.black, 100);
    }
}

TEST_F(Commands, TicksStandJustBelowAndAboveTheTopLeftMark) {
    EXPECT_EQ(tarnis::drawMarksAndGuides(*settings), std::nullopt);
    const Layer& extra = layer(kExtra);
    ASSERT_EQ(extra.art.size(), 2u);
    // The gap is the mark's radius of 2.5 mm plus 0.5 mm, 8.50 points. With the centre at y =
    // -25.51 the ticks stand at -34.02 and -17.01, the lower one first in the layer.
    const double c = -mm(9), gap = mm(2.5) + mm(0.5);
    const double ys[] = {c - gap, c + gap};
    for (size_t i = 0; i < 2; ++i) {
        const auto& anchors = extra.art[i].anchors;
        ASSERT_EQ(anchors.size(), 2u);
        EXPECT_NEAR(anchors[0].anchor.x, mm(9) - mm(0.5), 1e-9);
        EXPECT_NEAR(anchors[1].anchor.x, mm(9) + mm(0.5), 1e-9);
        EXPECT_NEAR(anchors[0].anchor.y, ys[i], 1e-9) << "tick " << i;
        EXPECT_NEAR(anchors[1].anchor.y, ys[i], 1e-9) << "tick " << i;
        EXPECT_NEAR(extra.art[i].style.strokeWidth, mm(0.5), 1e-12);
    }
}

TEST_F(Commands, TheGuideFrameIsOneCompoundPathOfTwentyLinesOnceAroundTheSheet) {
    EXPECT_EQ(tarnis::drawMarksAndGuides(*settings), std::nullopt);
    const Layer& assist = layer(kAssist);
    ASSERT_EQ(assist.art.size(), 1u);
    const Art& frame = assist.art[0];
    EXPECT_EQ(frame.kind, ArtKind::compoundPath);
    ASSERT_EQ(frame.children.size(), 20u);

    // e is the frame's distance from the page edge. The notch is 3 mm, 8.50 points, measured from
    // a mark's centre, so the frame passes 0.5 mm clear of the mark's edge.
    const double W = 595.28, H = 841.89, e = mm(2.5), notch = mm(2.5) + mm(0.5);
    EXPECT_EQ(frame.children[0].anchors[0].anchor, (Point{e, -e}));
    EXPECT_NEAR(frame.children[0].anchors[1].anchor.x, W - e, 1e-9);
    EXPECT_NEAR(frame.children[10].anchors[0].anchor.y, -H + e, 1e-9);  // the bottom edge
    EXPECT_NEAR(frame.children[3].anchors[0].anchor.x, W - mm(9) - notch, 1e-9);
    EXPECT_NEAR(frame.children[17].anchors[0].anchor.x, mm(9) + notch, 1e-9);
    for (size_t i = 0; i < 20; ++i) {
        const Art& line = frame.children[i];
        const Art& next = frame.children[(i + 1) % 20];
        ASSERT_EQ(line.anchors.size(), 2u);
        // Ends must meet exactly, not nearly, so neighbouring lines have to share one computed
        // point. The remainder by 20 joins the last line to the first and so proves the frame is
        // closed.
        EXPECT_EQ(line.anchors[1].anchor, next.anchors[0].anchor) << "line " << i + 1;
        EXPECT_NEAR(line.style.strokeWidth, mm(0.25), 1e-12);
        EXPECT_EQ(line.style.strokeColor.magenta, 50);
    }
}

TEST_F(Commands, MarksLeaveEachLayerInItsStateAndTheCurrentLayerRestored) {
    EXPECT_EQ(tarnis::drawMarksAndGuides(*settings), std::nullopt);
    struct Expected {
        std::u16string title;
        bool editable, printable;
    };
    // The drawn layers are locked against editing, while the cut and crease layers stay open for
    // the user's paths. Only the ticks and marks print; the guide frame, cut and crease lines must
    // not appear on the sheet.
    const Expected layers[] = {{kExtra, false, true},
                               {kAssist, false, false},
                               {kMarks, false, true},
                               {kCut, true, false},
                               {kCrease, true, false}};
    for (const auto& each : layers) {
        const Layer& found = layer(each.title);
        EXPECT_EQ(found.editable, each.editable) << hostsim::utf8FromUtf16(each.title);
        EXPECT_EQ(found.printable, each.printable) << hostsim::utf8FromUtf16(each.title);
    }
    EXPECT_TRUE(layer(kCut).visible);
    EXPECT_TRUE(layer(kCrease).visible);
    // "M" makes layers of its own on the way, so the layer the user was working on has to be made
    // current again at the end.
    EXPECT_EQ(document().layers[document().currentLayer].title, u"Layer 1");
}

TEST_F(Commands, PressingMarksTwiceReplacesAndKeepsTheCutLayersPaths) {
    // A path put on the cut layer before the first press. It has to survive both presses, while
    // the plug-in's own art is replaced: 4 marks after the second press, not 8.
    document().layers.push_back(hostsim::makeLayer(kCut, {tarnis_test::square(100, -100, 50)}));
    EXPECT_EQ(tarnis::drawMarksAndGuides(*settings), std::nullopt);
    EXPECT_EQ(tarnis::drawMarksAndGuides(*settings), std::nullopt);
    for (const auto& title : {kMarks, kExtra, kAssist, kCut, kCrease})
        EXPECT_EQ(layerCount(title), 1) << hostsim::utf8FromUtf16(title);
    EXPECT_EQ(layer(kMarks).art.size(), 4u);
    EXPECT_EQ(layer(kExtra).art.size(), 2u);
    EXPECT_EQ(layer(kAssist).art.size(), 1u);
    EXPECT_EQ(layer(kCut).art.size(), 1u);
}

TEST_F(Commands, MarksFollowThePageSize) {
    // A page far from A4 shows that positions come from the document's size: the last mark is
    // expected at 300 - 25.51 = 274.49 across and -200 + 25.51 = -174.49 down.
    document().width = 300;
    document().height = 200;
    EXPECT_EQ(tarnis::drawMarksAndGuides(*settings), std::nullopt);
    const Box bottomRight = anchorBox(layer(kMarks).art[3]);
    EXPECT_NEAR(bottomRight.centre().x, 300 - mm(9), 1e-9);
    EXPECT_NEAR(bottomRight.centre().y, -200 + mm(9), 1e-9);
}

// A failed host call stops "M": it deletes nothing but its own layers' art, draws nothing on any
// other layer, takes away the layers this press made and says which part it could not do.
TEST_F(Commands, AFailedHostCallStopsMarksWithoutTouchingTheUsersArt) {
    Layer user = hostsim::makeLayer(u"Layer 1", {tarnis_test::square(200, -200, 50)});
    // Selected on purpose. When clearing the selection is the call that fails, this square is
    // still selected, and a step that then worked on the selection would reach the user's art.
    user.art[0].selected = true;
    document().layers = {user, hostsim::makeLayer(kCut, {tarnis_test::square(100, -100, 50)}),
                         hostsim::makeLayer(kCrease, {tarnis_test::square(300, -300, 20)})};
    document().currentLayer = 0;
    // Both sheets are copies taken by value, before and after one complete press. They serve as
    // starting points for the cases, and the marked one also as the picture of a finished result.
    const hostsim::Document fresh = document();
    ASSERT_EQ(tarnis::drawMarksAndGuides(*settings), std::nullopt);
    const hostsim::Document marked = document();
    const std::vector<std::u16string> userLayers = {u"Layer 1", kCut, kCrease};

    const std::string ticks = "the orientation ticks could not be drawn.";
    const std::string frame = "the guide frame could not be drawn.";
    const std::string marks = "the registration marks could not be drawn.";
    struct Case {
        const char* call;
        int occurrence;
        std::string why;  // empty: "M" does its whole work all the same
        bool markedBefore = false;
    };
    // The notices follow the order of the work: the three InsertLayer calls belong to the ticks,
    // the frame and the marks in turn, and the cut and crease layers come after them. Cases ending
    // in true start from the marked sheet, where old art is there to be removed.
    const Case cases[] = {
        {"AI Matching Art Suite DeselectAll", 1, ticks},
        {"AI Document Suite GetDocumentSetup", 1, "the page size could not be read."},
        {"AI Layer Suite GetCurrentLayer", 2, frame},
        {"AI Layer Suite InsertLayer", 1, ticks},
        {"AI Layer Suite InsertLayer", 2, frame},
        {"AI Layer Suite InsertLayer", 3, marks},
        {"AI Layer Suite SetLayerTitle", 2, frame},
        {"AI Layer Suite SetCurrentLayer", 1, ticks},
        {"AI Shape Construction Suite NewLinePoint", 5, frame},
        {"AI Path Style Suite SetPathStyle", 1, ticks},
        {"AI Shape Construction Suite NewEllipticalPie", 3, marks},
        {"AI Command Manager Suite GetCommandIDFromName", 1, frame},
        {"AI Menu Suite InvokeMenuAction", 1, frame},
        {"AI Layer Suite SetLayerVisible", 1, "the cut layer could not be made ready."},
        {"AI Layer Suite SetLayerVisible", 2, "the crease layer could not be made ready."},
        {"AI Layer Suite GetLayerByTitle", 4, ""},
        {"AI Matching Art Suite DeselectAll", 1, ticks, true},
        {"AI Art Suite GetArtSibling", 1, ticks, true},
        {"AI Art Suite DisposeArt", 3, frame, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " #" + std::to_string(c.occurrence) +
                     (c.markedBefore ? " on a marked sheet" : ""));
        const hostsim::Document& sheet = c.markedBefore ? marked : fresh;
        const std::optional<std::string> notice = pressWithFailing(
            sheet, c.call, c.occurrence, [&] { return tarnis::drawMarksAndGuides(*settings); });
        // A failed lookup of this kind does not stop the command: there is no notice, and the
        // layer titles match those of the complete press.
        if (c.why.empty()) {
            EXPECT_EQ(notice, std::nullopt);
            EXPECT_EQ(tarnis_test::layerTitles(document()), tarnis_test::layerTitles(marked));
            continue;
        }
        EXPECT_EQ(notice, "The marks were not finished: " + c.why + " Press M again.");
        // The layers the press made are gone; the ones it found stay, once each.
        EXPECT_EQ(tarnis_test::layerTitles(document()), tarnis_test::layerTitles(sheet));
        for (const std::u16string& title : userLayers) {
            // The pointer refers into the sheet the case started from, which outlives the loop.
            // All three user layers exist on both sheets, so it is set before it is used.
            const Layer* was = nullptr;
            for (const Layer& each : sheet.layers)
                if (each.title == title) was = &each;
            EXPECT_EQ(tarnis_test::artText(layer(title)), tarnis_test::artText(*was))
                << hostsim::utf8FromUtf16(title);
        }
        EXPECT_EQ(document().layers[document().currentLayer].title, u"Layer 1");
    }
}

// --- "Q" -------------------------------------------------------------------------------------

TEST_F(Commands, TheFirstJobNumberOnAFreshMachineIs50000001AndTheNextOneFollows) {
    ASSERT_EQ(tarnis::drawQrLabel(*settings), std::nullopt);
    // The file holds the number issued last, not the next one. With no file the first number is
    // 50000001, and each press stores what it has just issued.
    EXPECT_EQ(storedCounter(), "50000001");
    EXPECT_EQ(qrLayerTitles(), std::vector<std::u16string>{kQrPrefix + u"50000001"});

    ASSERT_EQ(tarnis::drawQrLabel(*settings), std::nullopt);
    EXPECT_EQ(storedCounter(), "50000002");
    EXPECT_EQ(qrLayerTitles(), std::vector<std::u16string>{kQrPrefix + u"50000002"});
}

TEST_F(Commands, TheSymbolIsExactlyTenMillimetresBesideTheTopLeftMarkWithTheNumberUnderIt) {
    ASSERT_EQ(tarnis::drawQrLabel(*settings), std::nullopt);
    const Layer& qr = layer(kQrPrefix + u"50000001");
    // Collects the corners of all the rectangles, so the symbol is measured as a whole. The number
    // under it is set aside, as it would stretch the box.
    Box symbol;
    const Art* text = nullptr;
    for (const Art& art : qr.art) {
        if (art.kind == ArtKind::pointText) {
            text = &art;
            continue;
        }
        EXPECT_EQ(art.anchors.size(), 4u);
        EXPECT_TRUE(art.style.fill && !art.style.stroke);
        for (const auto& a : art.anchors) symbol.add(a.anchor);
    }
    // The left edge is 0.5 mm beyond the mark's edge: 25.51 + 7.09 + 1.42 = 34.02. The top is half
    // the symbol's height above the mark's centre, -25.51 + 14.17 = -11.34, so symbol and mark
    // share a middle line.
    const double x0 = mm(9) + mm(5) / 2 + mm(0.5), y0 = -mm(9) + mm(10) / 2;
    EXPECT_NEAR(symbol.left, x0, 1e-9);
    EXPECT_NEAR(symbol.top, y0, 1e-9);
    EXPECT_NEAR(symbol.right - symbol.left, mm(10), 1e-9);
    EXPECT_NEAR(symbol.top - symbol.bottom, mm(10), 1e-9);

    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, u"50000001");
    // The text starts 3 mm left of the symbol, at 34.02 - 8.50 = 25.51, directly under the mark's
    // centre, and 3 mm below the symbol's lower edge.
    EXPECT_NEAR(text->textAnchor.x, x0 - mm(3), 1e-9);
    EXPECT_NEAR(text->textAnchor.y, y0 - mm(10) - mm(3), 1e-9);

    EXPECT_FALSE(qr.editable);
    EXPECT_TRUE(qr.printable);
    // Unlike "M", a finished "Q" leaves its own layer as the current one.
    EXPECT_EQ(document().layers[document().currentLayer].title, qr.title);
}

// A sheet that printed an older code beside the new one could be cut as the older job.
TEST_F(Commands, EveryOlderQrLayerIsReplaced) {
    // Two old layers side by side, so that a loop which deletes one and then steps past its
    // neighbour would be caught.
    document().layers.insert(document().layers.begin(), {hostsim::makeLayer(kQrPrefix + u"1"),
                                                         hostsim::makeLayer(kQrPrefix + u"2")});
    ASSERT_EQ(tarnis::drawQrLabel(*settings), std::nullopt);
    EXPECT_EQ(qrLayerTitles(), std::vector<std::u16string>{kQrPrefix + u"50000001"});
}

// A counter that cannot give a 9-digit successor, or does not read as a number, issues nothing.
class BadCounter : public Commands, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadCounter, IssuesNoNumberDrawsNothingAndLeavesTheFileAsItWas) {
    WritePrivateProfileStringA("TARNISAIOP", "QRCODE", GetParam(), kCounterFile.c_str());
    // The whole file is compared, not just the value, so rewriting it in any other form would fail
    // too.
    const std::string before = tarnis_test::readFile(kCounterFile);
    EXPECT_EQ(tarnis_test::english(tarnis::drawQrLabel(*settings)), kNoNumberIssued);
    EXPECT_TRUE(qrLayerTitles().empty());
    EXPECT_EQ(tarnis_test::readFile(kCounterFile), before);
}

// 999999999 is itself valid, but its successor has ten digits. The twenty-digit value does not fit
// in 64 bits, so a conversion that wraps or clamps must not turn it into a usable number. "12x"
// and "1.5" begin with digits, which a parser that stops early would accept.
INSTANTIATE_TEST_SUITE_P(Values, BadCounter,
                         ::testing::Values("999999999", "1000000000", "99999999999999999999", "abc",
                                           "12x", "-5", "1.5"));

TEST_F(Commands, ACounterThatCannotBeWrittenBackIssuesNoNumber) {
    WritePrivateProfileStringA("TARNISAIOP", "QRCODE", "50000100", kCounterFile.c_str());
    {
        // Another program holds the file open without sharing it.
        HANDLE locked = CreateFileA(kCounterFile.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(locked, INVALID_HANDLE_VALUE);
        EXPECT_EQ(tarnis_test::english(tarnis::drawQrLabel(*settings)), kNoNumberIssued);
        // Released before the counter is read back, because an open without sharing keeps other
        // readers out as well.
        CloseHandle(locked);
    }
    EXPECT_TRUE(qrLayerTitles().empty());
    EXPECT_EQ(storedCounter(), "50000100");
}

TEST_F(Commands, TheLastNineDigitNumberIsStillIssued) {
    // The upper edge of the range: 999999998 + 1 is still nine digits.
    WritePrivateProfileStringA("TARNISAIOP", "QRCODE", "999999998", kCounterFile.c_str());
    EXPECT_EQ(tarnis::drawQrLabel(*settings), std::nullopt);
    EXPECT_EQ(qrLayerTitles(), std::vector<std::u16string>{kQrPrefix + u"999999999"});
}

// The number is spent once issued; a failed host call draws no second QR code, and no QR code
// at all where the older one is gone.
TEST_F(Commands, AFailedHostCallDrawsNoSecondQrCodeAndTheNumberStaysSpent) {
    const std::u16string older = kQrPrefix + u"50000000";
    document().layers = {hostsim::makeLayer(older, {tarnis_test::square(40, -20, 10)}),
                         hostsim::makeLayer(u"Layer 1", {tarnis_test::square(200, -200, 50)})};
    document().currentLayer = 1;
    const hostsim::Document sheet = document();
    // Used as the reset of pressWithFailing. Both the counting press and the failing press advance
    // the counter, so without it the second would issue 50000002 and miss the expected notice.
    const auto counterAt50000000 = [] {
        WritePrivateProfileStringA("TARNISAIOP", "QRCODE", "50000000", kCounterFile.c_str());
    };

    const std::string spent = " Job number 50000001 is used up; press Q again for a new one.";
    const std::string notRemoved = "No QR code was drawn: the older QR code could not be removed.";
    const std::string notDrawn = "No QR code was drawn: the QR layer could not be drawn.";
    struct Case {
        const char* call;
        int occurrence;
        std::string notice;
    };
    // The first five calls come while the older layer is being looked for and deleted, the others
    // while the new one is drawn. That boundary decides which notice is given and whether the
    // older code is still on the sheet.
    const Case cases[] = {
        {"AI Matching Art Suite DeselectAll", 1, notRemoved},
        {"AI Layer Suite CountLayers", 1, notRemoved},
        {"AI Layer Suite GetNthLayer", 2, notRemoved},
        {"AI Layer Suite GetLayerTitle", 2, notRemoved},
        {"AI Layer Suite DeleteLayer", 1, notRemoved},
        {"AI Layer Suite GetCurrentLayer", 1, notDrawn},
        {"AI Layer Suite InsertLayer", 1, notDrawn},
        {"AI Layer Suite SetLayerTitle", 1, notDrawn},
        {"AI Layer Suite SetCurrentLayer", 1, notDrawn},
        {"AI Shape Construction Suite NewRect", 5, notDrawn},
        {"AI Path Style Suite SetPathStyle", 5, notDrawn},
        {"AI Art Suite GetFirstArtOfLayer", 1, notDrawn},
        {"AI Text Frame Suite NewPointText", 1, notDrawn},
        {"AI Text Frame Suite GetATETextRange", 1, notDrawn},
        {"AI Layer Suite SetLayerPrinted", 1, notDrawn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " #" + std::to_string(c.occurrence));
        const std::optional<std::string> notice = pressWithFailing(
            sheet, c.call, c.occurrence, [&] { return tarnis::drawQrLabel(*settings); },
            counterAt50000000);
        EXPECT_EQ(notice, c.notice + spent);
        // The number is stored before the drawing begins, so it stays used whichever call fails.
        EXPECT_EQ(storedCounter(), "50000001");
        // The older code stays only where it could not be removed, and then alone.
        const bool olderStays = c.notice == notRemoved;
        EXPECT_EQ(qrLayerTitles(),
                  olderStays ? std::vector<std::u16string>{older} : std::vector<std::u16string>{});
        if (olderStays) {
            EXPECT_EQ(tarnis_test::artText(layer(older)), tarnis_test::artText(sheet.layers[0]));
        }
        // Two layers where the older code stays, otherwise only the user's: a half-drawn QR layer
        // has to be taken away again.
        EXPECT_EQ(document().layers.size(), olderStays ? 2u : 1u);
        EXPECT_EQ(tarnis_test::artText(layer(u"Layer 1")), tarnis_test::artText(sheet.layers[1]));
        EXPECT_EQ(document().layers[document().currentLayer].title, u"Layer 1");
    }
}

// --- "O" -------------------------------------------------------------------------------------

TEST_F(Commands, TheDocumentCopyIsReplacedByTheNewerOneAndNoSavedNameStays) {
    EXPECT_EQ(tarnis::saveDocumentCopy(), std::nullopt);
    const std::string first = tarnis_test::readFile(kCopy);
    EXPECT_EQ(first.substr(0, 5), "%PDF-");

    // Changes the document so that the second copy must differ from the first; equal files would
    // mean the old copy had stayed in place.
    document().layers[0].art.push_back(tarnis_test::square(100, -100, 200));
    EXPECT_EQ(tarnis::saveDocumentCopy(), std::nullopt);
    const std::string second = tarnis_test::readFile(kCopy);
    EXPECT_EQ(second.substr(0, 5), "%PDF-");
    EXPECT_NE(second, first);
    EXPECT_FALSE(tarnis_test::fileExists(kCopyAsSaved));
}

TEST_F(Commands, AMissingFolderMakesNoCopy) {
    removeTree(kCommonFolder);
    EXPECT_EQ(tarnis_test::english(tarnis::saveDocumentCopy()), kCopyNotSaved);
    EXPECT_FALSE(tarnis_test::fileExists(kCopy));
    // The command must not create the missing folder itself.
    EXPECT_FALSE(tarnis_test::fileExists(kCommonFolder));
}

TEST_F(Commands, AFailedSaveLeavesNoOlderCopyUnderThePrintName) {
    // The previous copy is another document's, with another job's QR code.
    tarnis_test::writeFile(kCopy, "previous copy");
    // A folder in the way of the saved name makes the host's save fail.
    CreateDirectoryA(kCopyAsSaved.c_str(), nullptr);
    EXPECT_EQ(tarnis_test::english(tarnis::saveDocumentCopy()), kCopyNotSaved);
    EXPECT_FALSE(tarnis_test::fileExists(kCopy));
}

TEST_F(Commands, AFailedHostCallSavesNoCopyAndKeepsNoOlderOne) {
    const hostsim::Document sheet = document();
    const char* calls[] = {"AI Action Manager Suite AINewActionParamValue",
                           "AI Action Manager Suite AIActionSetStringUS",
                           "AI Action Manager Suite AIActionSetBoolean",
                           "AI Action Manager Suite PlayActionEvent"};
    // The reset puts an older copy back before each press, since the counting press replaces it
    // with a real one. The failing press thus starts with a stale file that it has to remove.
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        const std::optional<std::string> notice = pressWithFailing(
            sheet, call, 1, [] { return tarnis::saveDocumentCopy(); },
            [] { tarnis_test::writeFile(kCopy, "previous copy"); });
        EXPECT_EQ(notice, kCopyNotSaved);
        EXPECT_FALSE(tarnis_test::fileExists(kCopy));
        EXPECT_FALSE(tarnis_test::fileExists(kCopyAsSaved));
    }
}

// --- "S" -------------------------------------------------------------------------------------

class SaveDialog : public Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        // The marks layer is added last, which a case below relies on when it takes the marks away
        // with pop_back.
        document().layers.push_back(hostsim::makeLayer(kQrPrefix + u"50000123"));
        document().layers.push_back(
            tarnis_test::markLayer({{72, -72}, {504, -72}, {72, -720}, {504, -720}}));
    }
};

TEST_F(SaveDialog, ProposesTheJobNumberInTheJobFolderAndWritesItWithPlt) {
    // The answer carries no extension; the file is then looked for with ".plt" added.
    host.answerSaveDialogWith(kJobFolder + "\\50000123");
    EXPECT_EQ(tarnis::saveJobFileDialog(nullptr, *settings), std::nullopt);
    EXPECT_EQ(host.saveDialogsShown(), 1);
    const auto proposed = host.lastProposedFileName();
    ASSERT_TRUE(proposed.has_value());
    EXPECT_NE(proposed->find("50000123"), std::string::npos) << *proposed;
    const std::string job = tarnis_test::readFile(kJobFolder + "\\50000123.plt");
    // Only the opening and closing commands of the job are checked, enough to show that it was
    // written through to its end.
    EXPECT_EQ(job.substr(0, 6), "MD0,0,");
    EXPECT_EQ(job.substr(job.size() - 7), "PU;!PG;");
}

TEST_F(SaveDialog, AppendsPltEvenToANameThatHasIt) {
    host.answerSaveDialogWith(kJobFolder + "\\job.plt");
    EXPECT_EQ(tarnis::saveJobFileDialog(nullptr, *settings), std::nullopt);
    EXPECT_TRUE(tarnis_test::fileExists(kJobFolder + "\\job.plt.plt"));
    EXPECT_FALSE(tarnis_test::fileExists(kJobFolder + "\\job.plt"));
}

TEST_F(SaveDialog, CancelWritesNothing) {
    host.answerSaveDialogWith(std::nullopt);
    // The operator's own choice: nothing to tell.
    EXPECT_EQ(tarnis::saveJobFileDialog(nullptr, *settings), std::nullopt);
    EXPECT_EQ(host.saveDialogsShown(), 1);
    EXPECT_FALSE(tarnis_test::fileExists(kJobFolder + "\\50000123.plt"));
}

// Where S stops after the dialog, it says why; where it cannot even propose a name, it shows no
// dialog.
TEST_F(SaveDialog, AJobThatIsNotWrittenIsToldWhy) {
    const std::string notWritten = "The cutting job was not written: ";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string notice;
        // The dialogs this case should add, not a running total.
        int dialogs;
    };
    const Case cases[] = {
        {"a sheet without marks", [this] { document().layers.pop_back(); },
         notWritten + "the sheet has no registration marks. Press M first.", 1},
        {"a job of the name's folder in the way",
         [] { CreateDirectoryA((kJobFolder + "\\50000123.plt").c_str(), nullptr); },
         notWritten + "the file could not be saved in the chosen folder.", 1},
        {"a QR layer whose title cannot be read",
         // The second host call of S counts the layers, after the selection is cleared.
         [this] { host.armFaults(2); },
         notWritten + "the job number could not be read from the QR layer.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const hostsim::Document sheet = document();
        // The host counts dialogs over the whole test, so each case compares with the count before
        // it.
        const int dialogsBefore = host.saveDialogsShown();
        c.prepare();
        // An answer is prepared only where a dialog is expected, so that none is left waiting for
        // a later case.
        if (c.dialogs > 0) host.answerSaveDialogWith(kJobFolder + "\\50000123");
        EXPECT_EQ(tarnis_test::english(tarnis::saveJobFileDialog(nullptr, *settings)), c.notice);
        host.disarmFaults();
        EXPECT_EQ(host.saveDialogsShown() - dialogsBefore, c.dialogs);
        // In the second case a folder bears this name, and it may count as existing. Only
        // something there that is not a plain folder means a job was written.
        EXPECT_FALSE(tarnis_test::fileExists(kJobFolder + "\\50000123.plt") &&
                     GetFileAttributesA((kJobFolder + "\\50000123.plt").c_str()) !=
                         FILE_ATTRIBUTE_DIRECTORY);
        // Clears the blocking folder away for the next case; where there is none, the call fails
        // without effect.
        RemoveDirectoryA((kJobFolder + "\\50000123.plt").c_str());
        host.setDocument(sheet);
    }
}

TEST_F(SaveDialog, AJobNameThatIsNotAPlainFileNameIsNotProposed) {
    // Placed ahead of the layer for 50000123. The proposal must then be empty: the unusable name
    // is not offered, and the command does not fall back to the second QR layer.
    document().layers.insert(document().layers.begin(),
                             hostsim::makeLayer(kQrPrefix + u"..\\..\\Windows\\evil"));
    host.answerSaveDialogWith(std::nullopt);
    EXPECT_EQ(tarnis::saveJobFileDialog(nullptr, *settings), std::nullopt);
    // An empty proposal still means that the dialog was shown, which a missing value would not.
    ASSERT_TRUE(host.lastProposedFileName().has_value());
    EXPECT_EQ(*host.lastProposedFileName(), "");
}

TEST(JobNames, OnlyPlainFileNamesAreProposed) {
    struct Case {
        const char* name;
        bool plain;
    };
    // Spaces are allowed. Separators, a drive prefix and the two dot names would lead to another
    // place than the job folder, and wildcards and control characters cannot stand in a Windows
    // file name.
    const Case cases[] = {{"50000123", true}, {"job 7", true}, {"", false},    {".", false},
                          {"..", false},      {"a\\b", false}, {"a/b", false}, {"C:job", false},
                          {"a*b", false},     {"a?b", false},  {"a\tb", false}};
    for (const auto& c : cases) EXPECT_EQ(tarnis::isPlainFileName(c.name), c.plain) << c.name;
}

}  // namespace
