// Files a customer or a busy shop hands the program: sheets that try to name another job's file,
// files that are no files, outputs that would land on the input or on a device, folders that
// cannot be written, a disk that fills up. Each is refused with a message and leaves every file as
// it was; none takes the machine's memory or time.
#include <gtest/gtest.h>

#include <map>

#include "program_support.h"
#include "rendering.h"

namespace tarnis {
namespace {

using test::ChildLimits;
using test::ChildResult;
using test::layer;
using test::readAll;
using test::svgDocument;
using test::TemporaryFolder;
using test::writeAll;

const std::string kMarks = layer(
    layer_title::marks, R"svg(<circle cx="10" cy="10" r="2"/><circle cx="90" cy="10" r="2"/>)svg"
                        R"svg(<circle cx="10" cy="90" r="2"/><circle cx="90" cy="90" r="2"/>)svg");
const std::string kCut = layer(layer_title::cut, R"svg(<path d="M 10 10 L 90 10"/>)svg");

std::string sheetNumbered(const std::string& number, const std::string& more = "") {
    return svgDocument(kMarks + kCut + layer(qrLayerTitle(number), "") + more);
}

// Every file under a folder, with its bytes and mode: "nothing written" is this, unchanged.
struct FileState {
    std::string bytes;
    mode_t mode = 0;
    bool operator==(const FileState& other) const {
        return bytes == other.bytes && mode == other.mode;
    }
};
std::map<std::string, FileState> snapshot(const std::string& folder) {
    std::map<std::string, FileState> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        files[entry.path().string()] = {
            S_ISREG(info.st_mode) ? readAll(entry.path().string()) : std::string(), info.st_mode};
    }
    return files;
}

struct Refusal {
    const char* name;
    // Makes the fixtures in the folder and gives the command line.
    std::function<std::vector<std::string>(const TemporaryFolder&)> prepare;
    const char* message;
    ChildLimits limits = {};
};

std::vector<std::string> cutTo(const TemporaryFolder& folder, const std::string& output) {
    return {"cut", folder / "sheet.svg", "-o", output};
}

// The sheet as a file that is none, or that is too large to read: no reading without end.
ChildLimits small(int seconds = 60) {
    ChildLimits limits;
    limits.memoryMegabytes = 300;
    limits.seconds = seconds;
    return limits;
}

TEST(HostileFiles, RefusedWithAMessageAndNothingWritten) {
    const std::vector<Refusal> cases = {
        {"a second QR layer with another customer's number",
         [](const TemporaryFolder& f) {
             writeAll(f / "sheet.svg",
                      sheetNumbered("50000009", layer(qrLayerTitle("50000007"), "")));
             return std::vector<std::string>{"cut", f / "sheet.svg", "-o", f / "job.plt"};
         },
         "has 2 QR layers"},
        {"run of a sheet with a second QR layer",
         [](const TemporaryFolder& f) {
             writeAll(f / "sheet.svg",
                      sheetNumbered("50000009", layer(qrLayerTitle("50000007"), "")));
             ::mkdir((f / "out").c_str(), 0755);
             return std::vector<std::string>{"run",     f / "sheet.svg", "--out",
                                             f / "out", "--counter",     f / "c.ini"};
         },
         "has 2 QR layers"},
        {"-o onto the job file of another number",
         [](const TemporaryFolder& f) {
             writeAll(f / "sheet.svg", sheetNumbered("50000009"));
             writeAll(f / "50000007.plt", "another customer's job");
             return cutTo(f, f / "50000007.plt");
         },
         "50000007.plt is the job file of job 50000007, not of this sheet's job 50000009: "
         "nothing written (give --force to replace it)"},
        {"the sheet's number names a job file that holds another job",
         [](const TemporaryFolder& f) {
             writeAll(f / "sheet.svg", sheetNumbered("50000009"));
             writeAll(f / "50000009.plt", "another customer's job");
             return std::vector<std::string>{"cut", f / "sheet.svg", "-o", f / "50000009.plt"};
         },
         "50000009.plt already holds another job numbered 50000009"},
        {"pdf -o onto a job file",
         [](const TemporaryFolder& f) {
             writeAll(f / "sheet.svg", sheetNumbered("50000009"));
             writeAll(f / "50000007.plt", "another customer's job");
             return std::vector<std::string>{"pdf", f / "sheet.svg", "-o", f / "50000007.plt"};
         },
         "is the job file of job 50000007: nothing written"},
        {"a sheet that is a link to /dev/zero",
         [](const TemporaryFolder& f) {
             ::symlink("/dev/zero", (f / "sheet.svg").c_str());
             return std::vector<std::string>{"cut", f / "sheet.svg", "-o", f / "job.plt"};
         },
         "sheet.svg: it is a device, and only regular files are read", small()},
        {"a sheet that is a FIFO",
         [](const TemporaryFolder& f) {
             ::mkfifo((f / "sheet.svg").c_str(), 0600);
             return std::vector<std::string>{"marks", f / "sheet.svg"};
         },
         "it is a FIFO, and only regular files are read", small(20)},
        {"a sheet that is a folder",
         [](const TemporaryFolder& f) {
             ::mkdir((f / "sheet.svg").c_str(), 0700);
             return std::vector<std::string>{"pdf", f / "sheet.svg", "-o", f / "out.pdf"};
         },
         "it is a folder, and only regular files are read"},
        {"a sheet larger than any sheet",
         [](const TemporaryFolder& f) {
             // Sparse: the size is there, the disk is not used.
             const int fd = ::open((f / "sheet.svg").c_str(), O_CREAT | O_WRONLY, 0644);
             EXPECT_EQ(::ftruncate(fd, (std::int64_t{64} << 20) + 1), 0);
             ::close(fd);
             return std::vector<std::string>{"marks", f / "sheet.svg"};
         },
         "it is larger than 64 MB, the most a file given to this program may hold", small()},
        {"an arc radius beyond what the arc library takes",
         [](const TemporaryFolder& f) {
             writeAll(f / "sheet.svg",
                      svgDocument(kMarks +
                                  layer(layer_title::cut,
                                        R"svg(<path d="M 10 10 A 1e308 1e308 0 0 1 90 10"/>)svg")));
             return cutTo(f, f / "job.plt");
         },
         "tarnis cut: "},
        {"pdf -o onto the sheet itself",
         [](const TemporaryFolder& f) {
             writeAll(f / "sheet.svg", sheetNumbered("50000009"));
             ::symlink("sheet.svg", (f / "also-sheet.pdf").c_str());
             return std::vector<std::string>{"pdf", f / "sheet.svg", "-o", f / "also-sheet.pdf"};
         },
         "also-sheet.pdf is the sheet itself: nothing written (give another name with -o)"},
        {"pdf -o onto a device, through a link",
         [](const TemporaryFolder& f) {
             writeAll(f / "sheet.svg", sheetNumbered("50000009"));
             ::symlink("/dev/null", (f / "null.pdf").c_str());
             return std::vector<std::string>{"pdf", f / "sheet.svg", "-o", f / "null.pdf"};
         },
         "null.pdf is a device: only a regular file or a new name is written"},
        {"cut -o onto a FIFO",
         [](const TemporaryFolder& f) {
             writeAll(f / "sheet.svg", sheetNumbered("50000009"));
             ::mkfifo((f / "job.plt").c_str(), 0600);
             return cutTo(f, f / "job.plt");
         },
         "job.plt is a FIFO: only a regular file or a new name is written", small(20)},
        {"marks in place on a read-only sheet",
         [](const TemporaryFolder& f) {
             writeAll(f / "sheet.svg", sheetNumbered("50000009"));
             ::chmod((f / "sheet.svg").c_str(), 0444);
             return std::vector<std::string>{"marks", f / "sheet.svg"};
         },
         "sheet.svg is read-only"},
        {"run --out the sheet's own folder",
         [](const TemporaryFolder& f) {
             writeAll(f / "sheet.svg", svgDocument(kMarks + kCut, test::kRoomyPointPage));
             writeAll(f / "c.ini", "[TARNISAIOP]\r\nQRCODE=50000004\r\n");
             return std::vector<std::string>{"run",    f / "sheet.svg", "--out",
                                             f.path(), "--counter",     f / "c.ini"};
         },
         "sheet.svg is the sheet itself: nothing written (give another folder with --out)"},
        {"run into a folder whose parent is missing",
         [](const TemporaryFolder& f) {
             writeAll(f / "sheet.svg", svgDocument(kMarks + kCut, test::kRoomyPointPage));
             return std::vector<std::string>{"run",      f / "sheet.svg", "--out",
                                             f / "none/out", "--counter",     f / "c.ini"};
         },
         "none does not exist (for "},
        {"run of a sheet that cannot be cut",
         [](const TemporaryFolder& f) {
             writeAll(f / "sheet.svg",
                      svgDocument(kMarks + layer(layer_title::cut,
                                                 R"svg(<path d="M 10 10 L 1e30 10"/>)svg")));
             ::mkdir((f / "out").c_str(), 0755);
             return std::vector<std::string>{"run",     f / "sheet.svg", "--out",
                                             f / "out", "--counter",     f / "c.ini"};
         },
         "has a point the plotter cannot reach"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        const std::vector<std::string> arguments = c.prepare(folder);
        const auto before = snapshot(folder.path());
        const ChildResult result = test::runInChild(arguments, c.limits);
        EXPECT_FALSE(result.overMemory) << "grew past " << c.limits.memoryMegabytes << " MB";
        EXPECT_FALSE(result.overTime) << "ran past " << c.limits.seconds << " s";
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.err.rfind("tarnis ", 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(snapshot(folder.path()) == before) << "a file was written or changed";
    }
}

// What another account runs into: a folder it may not write. Nothing is written, and the counter
// issues no number.
TEST(HostileFiles, RunIntoAFolderThatCannotBeWrittenSpendsNoNumber) {
    if (!test::canRunAsOtherUser()) GTEST_SKIP() << "needs to switch to another account";
    TemporaryFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    writeAll(folder / "sheet.svg", svgDocument(kMarks + kCut, test::kRoomyPointPage));
    ::mkdir((folder / "out").c_str(), 0755);
    ::mkdir((folder / "shared").c_str(), 0777);
    const std::string counter = folder / "shared/c.ini";
    writeAll(counter, "[TARNISAIOP]\r\nQRCODE=50000004\r\n");
    ::chmod(counter.c_str(), 0666);
    const auto before = snapshot(folder.path());
    ChildLimits limits;
    limits.user = test::kOtherUser;
    const ChildResult result = test::runInChild(
        {"run", folder / "sheet.svg", "--out", folder / "out", "--counter", counter}, limits);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot write into the folder " + (folder / "out")),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(snapshot(folder.path()) == before);
}

// A disk that fills up while `run` writes its outputs (a file-size limit stands in for it): the
// number is spent, but no output is left under its name, nor any temporary file.
TEST(HostileFiles, RunOnAFullDiskLeavesNoOutput) {
    TemporaryFolder folder;
    writeAll(folder / "sheet.svg", svgDocument(kMarks + kCut, test::kRoomyPointPage));
    ::mkdir((folder / "out").c_str(), 0755);
    for (const rlim_t limit : {rlim_t{2000}, rlim_t{20000}}) {
        SCOPED_TRACE(limit);
        ChildLimits limits;
        limits.fileBytes = limit;
        const ChildResult result = test::runInChild(
            {"run", folder / "sheet.svg", "--out", folder / "out", "--counter", folder / "c.ini"},
            limits);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
        EXPECT_EQ(test::namesIn(folder / "out"), std::vector<std::string>{});
    }
}

TEST(JobNames, QrReplacesEveryQrLayerAndCutNamesTheJobAfterIt) {
    TemporaryFolder folder;
    const std::string sheet = folder / "sheet.svg";
    writeAll(sheet, sheetNumbered("50000009", layer(qrLayerTitle("50000007"), "<rect/>")));
    ChildLimits here;
    here.setup = [&folder] { EXPECT_EQ(::chdir(folder.path().c_str()), 0); };
    const ChildResult qr = test::runInChild({"qr", sheet, "--counter", folder / "c.ini"});
    ASSERT_EQ(qr.status, 0) << qr.err;
    // Both numbers the sheet carried are named as dropped.
    for (const char* dropped : {"50000009", "50000007"})
        EXPECT_NE(qr.out.find(sheet + ": replaces job number " + dropped), std::string::npos)
            << qr.out;
    const std::string text = readAll(sheet);
    EXPECT_EQ(text.find(qrLayerTitle("50000007")), std::string::npos);
    EXPECT_EQ(text.find(qrLayerTitle("50000009")), std::string::npos);
    EXPECT_NE(text.find(qrLayerTitle("50000001")), std::string::npos);
    const ChildResult cut = test::runInChild({"cut", sheet}, here);
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(cut.out,
              "50000001.plt: cutting job, 0 crease and 1 cut paths; job number 50000001 from the "
              "sheet's QR layer\n");
    // The same job again is no other job: the same bytes replace themselves.
    EXPECT_EQ(test::runInChild({"cut", sheet}, here).status, 0);
}

TEST(JobNames, ForceReplacesAnotherJobFile) {
    TemporaryFolder folder;
    writeAll(folder / "sheet.svg", sheetNumbered("50000009"));
    writeAll(folder / "50000007.plt", "another customer's job");
    const ChildResult forced =
        test::runInChild({"cut", folder / "sheet.svg", "-o", folder / "50000007.plt", "--force"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(readAll(folder / "50000007.plt").rfind("MD0,0,", 0), 0u);
}

// A roll job many metres long: its preview is drawn coarser, within the pixel budget, and the run
// does not grow past it.
TEST(HostileFiles, PreviewOfARollJobIsScaledDown) {
    TemporaryFolder folder;
    writeAll(folder / "roll.svg",
             svgDocument(layer("Art", R"svg(<rect x="100" y="100" width="50" height="50"/>)svg") +
                             layer(layer_title::cut, R"svg(<path d="M 40 40 L 5000 40"/>)svg"),
                         R"svg(width="5500mm" height="600mm" viewBox="0 0 5500 600")svg"));
    ::mkdir((folder / "out").c_str(), 0755);
    ChildLimits limits;
    limits.memoryMegabytes = 700;
    const ChildResult result = test::runInChild(
        {"run", folder / "roll.svg", "--out", folder / "out", "--counter", folder / "c.ini"},
        limits);
    EXPECT_FALSE(result.overMemory);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("the preview at "), std::string::npos) << result.out;
    // The PNG header: width and height, big-endian, at bytes 16 and 20.
    const std::string png = readAll(folder / "out/roll-preview.png");
    ASSERT_GT(png.size(), 24u);
    auto word = [&png](std::size_t at) {
        return (std::uint32_t(std::uint8_t(png[at])) << 24) |
               (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint8_t(png[at + 3]);
    };
    EXPECT_LE(double(word(16)) * double(word(20)), cli::kMaxPreviewPixels);
    EXPECT_GT(double(word(16)) * double(word(20)), cli::kMaxPreviewPixels * 0.99);
}

TEST(HostileFiles, PreviewResolution) {
    struct Case {
        page_size page;
        double dpi;
    } cases[] = {
        {{595.28, 841.89}, 150},   // A4: as asked
        {{15590.55, 1700.79}, 0},  // 5.5 m by 0.6 m: within the pixel budget
        {{1e6, 10}, 0},            // 35 m by 3.5 mm: within a side's pixels
        {{1e300, 1e300}, 0},
    };
    for (const Case& c : cases) {
        const double dpi = cli::previewDpi(c.page, 150);
        const cli::PictureSize size = cli::pictureSize(c.page, dpi);
        if (c.dpi > 0) EXPECT_EQ(dpi, c.dpi);
        EXPECT_LE(size.width * size.height, cli::kMaxPreviewPixels) << c.page.width;
        EXPECT_GE(size.width, 1);
        EXPECT_LE(size.width, 32767);
        EXPECT_LE(size.height, 32767);
    }
}

}  // namespace
}  // namespace tarnis
