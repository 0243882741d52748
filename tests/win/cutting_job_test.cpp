// The cutting job read from real layers of a host document: marks, tool layers, job name, and the
// file that holds it.
#include <windows.h>

#include <gtest/gtest.h>

#include "hosted_export.h"
#include "job_file.h"
#include "layer_reading.h"

namespace {

using hostsim::Anchor;
using hostsim::Art;
using hostsim::ArtKind;
using hostsim::makeLayer;
using tarnis_test::HostedExport;
using tarnis_test::markLayer;
using tarnis_test::openPolyline;
using tarnis_test::polygon;
using tarnis_test::square;

using tarnis_test::kCrease;
using tarnis_test::kCut;
using tarnis_test::kMarks;
using tarnis_test::kQrPrefix;

// Marks one inch in from the corners of an 8 x 11 inch sheet's first 7 x 10 inches.
hostsim::Layer workedExampleMarks() {
    // Sheet coordinates are in points with y falling down the page. The marks span 432 by 648
    // points, or 6 by 9 inches, and at the job's 1016 units to the inch that gives the 6096 and
    // 9144 in the MD header of the jobs expected below.
    return markLayer({{72, -72}, {504, -72}, {72, -720}, {504, -720}});
}

// The square of the worked example: one inch on a side, one inch right of and below the mark.
Art workedExampleSquare() {
    // The top-left corner (144, -144) lies 72 points right of and 72 points below the mark at (72,
    // -72), so the pen goes down at 1016,1016.
    return square(144, -144, 72);
}

// Tests add layers to the simulated document and compare the resulting text. The layers' order in
// the vector matters, because the job name comes from the first QR layer found and a layer index
// is used directly in some tests.
class CuttingJob : public HostedExport {
protected:
    // Builds the job in memory without touching a file. A stopped command is turned into its
    // message, so one comparison covers both outcomes and a test that expects a job shows the
    // operator's message when it fails.
    std::string jobText() {
        try {
            return tarnis::buildJobText(*settings).str();
        } catch (const tarnis::CommandStopped& stop) {
            return stop.what();
        }
    }
    // The layer goes to the end of the vector, so the order of the calls is the order in which the
    // layers are found.
    void addLayer(const std::u16string& title, std::vector<Art> art = {}) {
        document().layers.push_back(makeLayer(title, std::move(art)));
    }
};

TEST_F(CuttingJob, WorkedExampleOnTheCreaseLayerWithAJobName) {
    addLayer(kQrPrefix + u"50000001");
    document().layers.push_back(workedExampleMarks());
    addLayer(kCrease, {workedExampleSquare()});
    // Coordinates are written as distance down from the top-left mark, then distance to the right.
    // The crease path stands after SP1 and the cut path would stand after SP2, which is written
    // even with nothing to cut. The last number of MD is 5 here because a QR layer names the job;
    // it is 4 without a name.
    EXPECT_EQ(jobText(),
              "MD0,0,9144,6096,5;IN;PA;SP1;PU1016,1016;PD1016,2032,2032,2032,2032,1016,1016,1016;"
              "SP2;PU;!PG;");
}

TEST_F(CuttingJob, WorkedExampleOnTheCutLayerWithoutAJobName) {
    document().layers.push_back(workedExampleMarks());
    addLayer(kCut, {workedExampleSquare()});
    // The same square as on the crease layer gives the same numbers, now after SP2. SP1 stays in
    // the text with no path behind it.
    EXPECT_EQ(jobText(),
              "MD0,0,9144,6096,4;IN;PA;SP1;SP2;PU1016,1016;PD1016,2032,2032,2032,2032,1016,1016,"
              "1016;PU;!PG;");
}

TEST_F(CuttingJob, QuarterCircleIsFlattenedIntoTwentyLines) {
    document().layers.push_back(workedExampleMarks());
    Art arc = openPolyline({});
    // Each anchor holds its point, then the incoming and the outgoing handle. Both handles that
    // shape the curve are 39.7645 points long, about 0.5523 of the 72-point radius, the usual
    // cubic approximation of a quarter circle. The centre is (288, -288).
    arc.anchors = {Anchor{{360, -288}, {360, -288}, {360, -327.7645}},
                   Anchor{{288, -360}, {327.7645, -360}, {288, -360}}};
    addLayer(kCut, {arc});
    const std::string text = jobText();
    // The arc starts 216 points down and 288 points right of the mark: 216 / 72 * 1016 = 3048 and
    // 288 / 72 * 1016 = 4064. It ends at the mirrored pair 4064,3048.
    const std::string start = "SP2;PU3048,4064;PD3131,4061,3213,4051,";
    const std::string end = "4061,3131,4064,3048;PU;!PG;";
    // This has to stop the test on failure: the lines below cut the text by the length of the
    // ending and from the first PD, which is only sure to work once the start has been found.
    ASSERT_NE(text.find(start), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
    const std::string run = text.substr(text.find("PD") + 2);
    // Twenty lines need twenty end points of two numbers each, so 40 numbers parted by 39 commas.
    // The tail after the last point holds no comma and does not disturb the count.
    EXPECT_EQ(std::count(run.begin(), run.end(), ',') + 1, 2 * 20) << run;
}

TEST_F(CuttingJob, MissingToolLayersAreCreatedEmptyAndTheDocumentIsLeftAsFound) {
    document().layers.push_back(workedExampleMarks());
    // Layer 0 is the sheet's own "Layer 1". Making the tool layers may change the current layer,
    // and the title check further down shows that it is put back.
    document().currentLayer = 0;
    EXPECT_EQ(jobText(), "MD0,0,9144,6096,4;IN;PA;SP1;SP2;PU;!PG;");

    for (const auto& title : {kCrease, kCut}) {
        const hostsim::Layer& tool = layer(title);
        // A new tool layer has to be open for drawing and visible, but must not print, since its
        // lines are meant for the plotter and not for the sheet.
        EXPECT_TRUE(tool.editable && tool.visible && !tool.printable)
            << hostsim::utf8FromUtf16(title);
        EXPECT_TRUE(tool.art.empty());
    }
    const hostsim::Layer& marks = layer(kMarks);
    // The marks layer is expected locked after the read, yet still printable, because the marks
    // have to appear on the printed sheet.
    EXPECT_FALSE(marks.editable);
    EXPECT_TRUE(marks.printable);
    EXPECT_EQ(document().layers[document().currentLayer].title, u"Layer 1");
    // Other tests show that reading goes through the host's selection, so this checks that nothing
    // stays selected once the job is built.
    for (const auto& each : document().layers)
        for (const auto& art : each.art) EXPECT_FALSE(art.selected);
}

TEST_F(CuttingJob, ObjectsAreWrittenInTheHostsOrderAndOpenPathsStopAtTheirLastAnchor) {
    document().layers.push_back(workedExampleMarks());
    // Bottom first: the closed triangle, then the open one.
    addLayer(kCrease, {polygon({{72, -72}, {144, -72}, {144, -144}}),
                       openPolyline({{72, -72}, {144, -72}, {144, -144}})});
    // Both triangles have the same three anchors. The closed one gets a third point that returns
    // to 0,0, while the open one stops at 1016,1016. Neither path is joined to the other although
    // they share a start.
    EXPECT_EQ(jobText(),
              "MD0,0,9144,6096,4;IN;PA;SP1;"
              "PU0,0;PD0,1016,1016,1016,0,0;"
              "PU0,0;PD0,1016,1016,1016;"
              "SP2;PU;!PG;");
}

TEST_F(CuttingJob, PathsInsideGroupsAndCompoundPathsAreCutLikeLoosePaths) {
    document().layers.push_back(workedExampleMarks());
    Art compound;
    compound.kind = ArtKind::compoundPath;
    // The second square starts at x 288, which is 216 points right of the mark, hence 3048 as the
    // second number of its first point.
    compound.children = {square(144, -144, 72), square(288, -144, 72)};
    Art group;
    group.kind = ArtKind::group;
    // The text object is there to be passed over: it has no path to cut and must neither add a
    // move nor stop the job.
    group.children = {openPolyline({{72, -72}, {72, -144}}),
                      hostsim::makePointText({100, -100}, u"ignored")};
    addLayer(kCut, {compound, group});
    EXPECT_EQ(jobText(),
              "MD0,0,9144,6096,4;IN;PA;SP1;SP2;"
              "PU1016,1016;PD1016,2032,2032,2032,2032,1016,1016,1016;"
              "PU1016,3048;PD1016,4064,2032,4064,2032,3048,1016,3048;"
              "PU0,0;PD1016,0;"
              "PU;!PG;");
}

TEST_F(CuttingJob, TheFirstQrLayerNamesTheJobAndAnEmptyNameCountsAsNone) {
    // The empty QR layer comes before the named one. The search must stop at it and give no name,
    // not go on to 50000002, so the header ends in 4.
    addLayer(kQrPrefix);
    addLayer(kQrPrefix + u"50000002");
    document().layers.push_back(workedExampleMarks());
    EXPECT_EQ(tarnis::findJobName(), "");
    EXPECT_EQ(jobText(), "MD0,0,9144,6096,4;IN;PA;SP1;SP2;PU;!PG;");

    // Index 1 is the empty QR layer, right after the sheet's own first layer. With 50000123 then
    // put in front of 50000002, two named layers remain and the first one wins.
    document().layers.erase(document().layers.begin() + 1);
    document().layers.insert(document().layers.begin(), makeLayer(kQrPrefix + u"50000123"));
    EXPECT_EQ(tarnis::findJobName(), "50000123");
}

// The name goes to the ANSI save dialog and file calls: it is read in the ANSI code page (936
// here, as on the users' machines), and a name that code page cannot hold is no name at all.
TEST_F(CuttingJob, TheJobNameIsTextOfTheAnsiCodePage) {
    struct Case {
        std::u16string name;
        std::string expected;
    };
    const Case cases[] = {
        {u"50000001", "50000001"},
        {u"\u4E8C\u53F7", "\xB6\xFE\xBA\xC5"},  // two characters code page 936 holds
        {u"5000\u0105", ""},                    // a letter it does not hold
    };
    for (const Case& c : cases) {
        // Without this the QR layer of the case before would still come first and name the job.
        document().layers.clear();
        addLayer(kQrPrefix + c.name);
        EXPECT_EQ(tarnis::findJobName(), c.expected) << hostsim::utf8FromUtf16(c.name);
    }
}

// A path inside a group is listed by the host with its group: it is still cut once.
TEST_F(CuttingJob, AGroupInsideAGroupIsReadOnceAtEveryLevel) {
    document().layers.push_back(workedExampleMarks());
    Art inner;
    inner.kind = ArtKind::group;
    inner.children = {square(144, -144, 72)};
    Art outer;
    outer.kind = ArtKind::group;
    outer.children = {inner, openPolyline({{72, -72}, {72, -144}})};
    addLayer(kCut, {outer});
    // PU1016,1016 appears once although the square sits two groups deep. If the inner group were
    // read both by itself and through the outer one, the square would be cut twice.
    EXPECT_EQ(jobText(),
              "MD0,0,9144,6096,4;IN;PA;SP1;SP2;"
              "PU1016,1016;PD1016,2032,2032,2032,2032,1016,1016,1016;"
              "PU0,0;PD1016,0;"
              "PU;!PG;");
}

// A mark moved by hand: here the bottom-right mark 0.5 mm higher than the bottom-left one (and
// the marks listed in another order). The plotter still gets the top-left mark first and the
// bottom-right one last.
TEST_F(CuttingJob, AMarkNudgedByHandKeepsItsCorner) {
    // Half a millimetre is about 1.417 points, or 20 plotter units of 0.025 mm.
    const double halfMm = 0.5 / 25.4 * 72;
    document().layers.push_back(
        markLayer({{504, -720 + halfMm}, {72, -720}, {504, -72}, {72, -72}}));
    addLayer(kCut, {workedExampleSquare()});
    // The header length drops from 9144 to 9124 and so follows the raised bottom-right mark, not
    // the bottom-left one, which is still at 9144. The square keeps its numbers because they are
    // measured from the top-left mark.
    EXPECT_EQ(jobText(),
              "MD0,0,9124,6096,4;IN;PA;SP1;SP2;"
              "PU1016,1016;PD1016,2032,2032,2032,2032,1016,1016,1016;PU;!PG;");
}

// Marks that are no rectangle would have the plotter align to the wrong mark: no job, and the
// operator is told why.
TEST_F(CuttingJob, MarksThatFormNoRectangleAreRefused) {
    // Points in one millimetre, about 2.835, so that the offsets below can be written in the unit
    // the messages use.
    const double mm = 72 / 25.4;
    struct Case {
        std::vector<hostsim::Point> marks;
        const char* why;
    };
    // The cases go from a wrong number of marks to four marks in wrong places. With two marks on
    // the left edge between top and bottom, the count is right but the top-right corner stays
    // empty. The last case is a true rectangle of 40 by 6 mm, refused because its marks stand too
    // close together.
    const Case cases[] = {
        {{{72, -72}}, "there is only one"},
        {{{72, -72}, {504, -72}, {72, -720}}, "there are 3, not four"},
        {{{72, -72}, {504, -72}, {72, -720}, {504, -720}, {288, -400}}, "there are 5, not four"},
        {{{72, -72}, {72, -400}, {72, -720}, {504, -720}}, "none lies near the top-right corner"},
        {{{72, -72}, {504, -72}, {72, -720}, {504 + 10 * mm, -720}},
         "one lies 10.0 mm from where the others put it"},
        {{{72, -72}, {72 + 40 * mm, -72}, {72, -72 - 6 * mm}, {72 + 40 * mm, -72 - 6 * mm}},
         "two stand only 6.0 mm apart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Marks left from the case before would add to the count and change the reason given.
        document().layers.clear();
        document().layers.push_back(markLayer(c.marks));
        // The sheet has something to cut, so the refusal can come only from the marks.
        addLayer(kCut, {workedExampleSquare()});
        EXPECT_EQ(jobText(),
                  std::string("The cutting job was not written: the registration marks do not "
                              "form a rectangle (") +
                      c.why + "). Press M again.");
    }
}

// Adds a temporary folder to the job tests. GoogleTest builds a new fixture object for each test,
// so no test sees the files of another.
class JobFile : public CuttingJob {
protected:
    tarnis_test::TempFolder folder;
};

TEST_F(JobFile, WritesTheTextAloneWithNothingLeftBeside) {
    document().layers.push_back(workedExampleMarks());
    addLayer(kCut, {workedExampleSquare()});
    const std::string path = folder.file("50000001.plt");
    ASSERT_TRUE(tarnis::writeJobFile(path, *settings));
    // The job is built a second time from the document that the first write left. Equal texts show
    // both that the file holds the job unchanged and that writing it did not alter what the next
    // job would say.
    EXPECT_EQ(tarnis_test::readFile(path), jobText());
    EXPECT_FALSE(tarnis_test::fileExists(path + ".partial"));
}

TEST_F(JobFile, ADocumentWithoutMarksWritesNoFileAndKeepsTheOldOne) {
    addLayer(kCut, {workedExampleSquare()});
    const std::string path = folder.file("job.plt");
    tarnis_test::writeFile(path, "earlier job");
    // The check for the exception discards its message, so the job is built once more below to
    // compare the words.
    EXPECT_THROW(tarnis::writeJobFile(path, *settings), tarnis::CommandStopped);
    EXPECT_EQ(jobText(),
              "The cutting job was not written: the sheet has no registration marks. Press M "
              "first.");
    EXPECT_EQ(tarnis_test::readFile(path), "earlier job");
    EXPECT_FALSE(tarnis_test::fileExists(path + ".partial"));
}

TEST_F(JobFile, AFolderThatCannotBeWrittenWritesNothingAndLeavesTheDocumentAlone) {
    document().layers.push_back(workedExampleMarks());
    const size_t layersBefore = document().layers.size();
    // A file that cannot be written is reported by the return value, while a document that gives
    // no job is reported by an exception. Callers have to handle both.
    EXPECT_FALSE(tarnis::writeJobFile(folder.file("missing folder\\job.plt"), *settings));
    // Building a job adds the crease and cut layers when they are missing, as they are here. An
    // unchanged count therefore shows that a path that cannot be written leaves no new layers on
    // the user's sheet.
    EXPECT_EQ(document().layers.size(), layersBefore);
    EXPECT_EQ(findLayer(kCut), nullptr);
}

TEST_F(JobFile, ACoordinateOutsideThePlottersRangeRefusesTheWholeJob) {
    document().layers.push_back(workedExampleMarks());
    // The first square is within reach and the second is not: 1e9 points come to about 1.4e10
    // plotter units, more than a 32-bit integer holds. One such path has to refuse the job as a
    // whole, not just be dropped from it.
    addLayer(kCut, {square(144, -144, 72), square(1e9, -144, 72)});
    const std::string path = folder.file("far.plt");
    EXPECT_THROW(tarnis::writeJobFile(path, *settings), tarnis::CommandStopped);
    EXPECT_EQ(jobText(),
              "The cutting job was not written: a path lies outside the area the plotter can "
              "reach.");
    EXPECT_FALSE(tarnis_test::fileExists(path));
}

// --- A read that fails ------------------------------------------------------------------------

// A sheet as the operator presses S on it: a QR layer, marks, a crease layer with a group and a
// loose path, and no cut layer yet (S makes it).
class FailedRead : public JobFile {
protected:
    // The copy in sheet is taken last, with every layer in place. The test puts it back before
    // each case and compares the document with it afterwards, so a layer added after that line
    // would be lost.
    void SetUp() override {
        JobFile::SetUp();
        addLayer(kQrPrefix + u"50000001");
        document().layers.push_back(workedExampleMarks());
        document().layers.back().editable = false;  // as M leaves it
        Art group;
        group.kind = ArtKind::group;
        group.children = {square(144, -144, 72), openPolyline({{72, -72}, {72, -144}})};
        addLayer(kCrease, {group, polygon({{300, -300}, {360, -300}, {360, -360}})});
        sheet = document();
    }
    hostsim::Document sheet;
};

// Every read that fails stops S with the part it could not read; only a lookup that fails is
// told apart from a missing layer, by the layers' titles, and the job is made all the same.
TEST_F(FailedRead, StopsTheJobAndLeavesTheDocumentAsItWas) {
    const std::string jobNumber = "the job number could not be read from the QR layer.";
    const std::string marks = "the registration marks could not be read.";
    const std::string crease = "the crease layer could not be read.";
    const std::string cut = "the cut layer could not be read.";
    struct Case {
        const char* call;
        int occurrence;
        std::string why;  // empty: the job is made as without the fault
    };
    // Each entry names a host call, which occurrence of it fails, and the part of the job blamed
    // for it. The occurrences are counted over the whole read of this sheet, so adding an object
    // to the sheet or changing the order of the reads shifts them. InsertLayer is blamed on the
    // cut layer since it is the one tool layer the sheet lacks.
    const Case cases[] = {
        {"AI Matching Art Suite DeselectAll", 1, jobNumber},
        {"AI Layer Suite CountLayers", 1, jobNumber},
        {"AI Layer Suite GetLayerTitle", 1, jobNumber},
        {"AI Layer Suite GetLayerByTitle", 1, ""},
        {"AI Layer Suite SelectArtOnLayer", 1, marks},
        {"AI Matching Art Suite GetSelectedArt", 1, marks},
        {"AI Art Suite GetArtType", 1, marks},
        {"AI Art Suite GetArtBounds", 3, marks},
        {"AI Art Suite GetArtParent", 4, marks},
        {"AI Layer Suite SetLayerEditable", 2, marks},
        {"AI Art Suite GetArtParent", 5, crease},
        {"AI Art Suite GetArtFirstChild", 1, crease},
        {"AI Art Suite GetArtSibling", 1, crease},
        {"AI Path Suite GetPathSegmentCount", 5, crease},
        {"AI Path Suite GetPathBezier", 2, crease},
        {"AI Path Suite GetPathClosed", 1, crease},
        {"AI Path Suite GetPathSegments", 1, crease},
        {"AI Path Suite SetPathSegmentSelected", 20, crease},
        {"AI Layer Suite GetLayerByTitle", 3, ""},
        {"AI Layer Suite InsertLayer", 1, cut},
        {"AI Layer Suite SetLayerTitle", 1, cut},
        {"AI Layer Suite SetCurrentLayer", 4, crease},
        {"AI Layer Suite SetCurrentLayer", 5, cut},
        {"AI Layer Suite SetLayerSelected", 3, cut},
    };
    const std::string path = folder.file("50000001.plt");
    // Arming with 0 lets every call succeed while the host still records them. This run gives both
    // the text to compare with and the list that turns a call's name and occurrence into its
    // position.
    host.armFaults(0);
    const std::string faultFree = jobText();
    host.disarmFaults();
    const std::vector<std::string> points = host.faultPoints();
    // The 5 in the header proves that the QR layer was read. Without it the cases about the job
    // number would test nothing.
    const std::string jobNumberText = "MD0,0,9144,6096,5;";
    ASSERT_EQ(faultFree.substr(0, jobNumberText.size()), jobNumberText) << faultFree;

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " #" + std::to_string(c.occurrence));
        const int point = tarnis_test::faultPointOf(points, c.call, c.occurrence);
        // A position of 0 would mean a run without a fault, so a call that is not on the list
        // stops the test and prints what was recorded.
        ASSERT_GT(point, 0) << ::testing::PrintToString(points);
        // The fault-free run and the cases that still make a job leave a new cut layer behind.
        // Without a fresh sheet the calls would no longer fall at their recorded positions.
        host.setDocument(sheet);
        host.armFaults(point);
        bool written = false;
        std::string stopped;
        try {
            written = tarnis::writeJobFile(path, *settings);
        } catch (const tarnis::CommandStopped& stop) {
            stopped = stop.what();
        }
        host.disarmFaults();
        // The positions were recorded while building the text, but the fault strikes while writing
        // the file. This confirms that it hit the call the case names.
        EXPECT_EQ(host.injectedFault(), c.call);

        if (c.why.empty()) {
            EXPECT_TRUE(written) << stopped;
            EXPECT_EQ(tarnis_test::readFile(path), faultFree);
            // The file has to go before the next case, which may expect that none exists, and
            // before the final count of files.
            DeleteFileA(path.c_str());
            continue;
        }
        EXPECT_EQ(stopped, "The cutting job was not written: " + c.why);
        EXPECT_FALSE(tarnis_test::fileExists(path));
        // When SetLayerTitle fails, the cut layer has already been inserted. Equal titles show
        // that the half-made layer was taken out again.
        EXPECT_EQ(tarnis_test::layerTitles(document()), tarnis_test::layerTitles(sheet));
        for (size_t i = 0; i < sheet.layers.size(); ++i)
            EXPECT_EQ(tarnis_test::artText(document().layers[i]),
                      tarnis_test::artText(sheet.layers[i]));
        EXPECT_EQ(document().currentLayer, sheet.currentLayer);
        // Some cases fail in the middle of reading the marks. The layer started locked and has to
        // end locked, or the user could move a mark by accident.
        EXPECT_FALSE(layer(kMarks).editable);
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(folder.file("*").c_str(), &found);
    int files = 0;
    if (search != INVALID_HANDLE_VALUE) {
        // The listing includes "." and "..", which carry the directory attribute and are not
        // counted. Counting whatever is left also finds files under names that the checks in the
        // loop do not look for.
        do files += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(files, 0);
}
}  // namespace
