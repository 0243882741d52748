/*
 * Gives each test a simulated host in this process, so that export functions run on a document the
 * test itself fills. SetUp publishes the host's basic suite, builds the job settings and puts in a
 * one-layer document; TearDown drops the settings, then checks that no suite is held and no fault
 * was recorded. The path helpers build input art, and the lookups and artText read back what an
 * export left in the layers.
 */
#include "hosted_export.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#include "suites.h"

namespace tarnis {
// These tests call the export functions of the 2021 build in this process.
extern const int kHostReleaseYear = 2021;
}  // namespace tarnis

namespace tarnis_test {

using hostsim::Anchor;
using hostsim::Art;
using hostsim::Point;

void HostedExport::SetUp() {
    // The basic suite has to be in place before JobSettings is built, since the check that follows
    // reads the outcome of acquiring the suites.
    tarnis::gSuites.basic = host.basicSuite();
    settings = std::make_unique<tarnis::JobSettings>();
    ASSERT_EQ(settings->suites.result(), kAINoErr) << host.faults();
    hostsim::Document empty;
    empty.width = 595.28;
    empty.height = 841.89;
    empty.layers.push_back(hostsim::makeLayer(u"Layer 1"));
    host.setDocument(empty);
}

void HostedExport::TearDown() {
    // Destroyed here rather than with the fixture, so that its suites are given back before
    // heldSuites is checked.
    settings.reset();
    EXPECT_TRUE(host.heldSuites().empty());
    EXPECT_EQ(host.faults(), "");
}

const hostsim::Layer* HostedExport::findLayer(const std::u16string& title) {
    for (const auto& layer : document().layers)
        if (layer.title == title) return &layer;
    return nullptr;
}

const hostsim::Layer& HostedExport::layer(const std::u16string& title) {
    const hostsim::Layer* found = findLayer(title);
    if (found == nullptr) {
        ADD_FAILURE() << "no layer " << hostsim::utf8FromUtf16(title);
        // ADD_FAILURE does not end the test, so the caller still needs a layer to refer to; being
        // static, this empty one outlives the call.
        static const hostsim::Layer none;
        return none;
    }
    return *found;
}

int HostedExport::layerCount(const std::u16string& title) {
    int count = 0;
    for (const auto& layer : document().layers) count += layer.title == title;
    return count;
}

TempFolder::TempFolder() {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    char name[MAX_PATH] = {};
    GetTempFileNameA(base, "tns", 0, name);
    // Called with 0, GetTempFileNameA creates an empty file to reserve the name, and no folder can
    // take that name until the file is gone.
    DeleteFileA(name);
    CreateDirectoryA(name, nullptr);
    path_ = name;
}

TempFolder::~TempFolder() {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            SetFileAttributesA(file(name).c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryA(file(name).c_str());
            else
                DeleteFileA(file(name).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path_.c_str());
}

// A file that cannot be opened reads as an empty string, just like an empty file; fileExists tells
// the two apart.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool fileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

Art polygon(std::initializer_list<Point> corners) {
    return hostsim::makePath(corners, true);
}

Art openPolyline(std::initializer_list<Point> corners) {
    return hostsim::makePath(corners, false);
}

Art square(double left, double top, double side) {
    return polygon(
        {{left, top}, {left + side, top}, {left + side, top - side}, {left, top - side}});
}

Art circle(Point c, double d) {
    const double r = d / 2;
    // The handle length with which a cubic closely follows a quarter circle: for d = 10, r is 5
    // and k about 2.76.
    const double k = 0.5522847498 * r;
    Art art = hostsim::makePath({}, true);
    art.anchors = {
        Anchor{{c.x + r, c.y}, {c.x + r, c.y - k}, {c.x + r, c.y + k}},
        Anchor{{c.x, c.y + r}, {c.x + k, c.y + r}, {c.x - k, c.y + r}},
        Anchor{{c.x - r, c.y}, {c.x - r, c.y + k}, {c.x - r, c.y - k}},
        Anchor{{c.x, c.y - r}, {c.x - k, c.y - r}, {c.x + k, c.y - r}},
    };
    return art;
}

int faultPointOf(const std::vector<std::string>& points, const std::string& call, int occurrence) {
    // occurrence drops only on a matching name: for points A, B, A and the second A it reaches 0
    // at index 2, which gives 3.
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i] == call && --occurrence == 0) return static_cast<int>(i) + 1;
    return 0;
}

std::vector<std::u16string> layerTitles(const hostsim::Document& document) {
    std::vector<std::u16string> titles;
    for (const hostsim::Layer& each : document.layers) titles.push_back(each.title);
    return titles;
}

namespace {

void clearSelection(std::vector<Art>& art) {
    for (Art& each : art) {
        each.selected = false;
        clearSelection(each.children);
    }
}

}  // namespace

std::string artText(const hostsim::Layer& layer) {
    hostsim::Document alone;
    // A copy under a blank title: layers compare by their art alone, and clearing the selection
    // leaves the caller's layer as it was.
    alone.layers.push_back(hostsim::makeLayer(u"", layer.art));
    clearSelection(alone.layers[0].art);
    return hostsim::writeDocumentJson(alone);
}

hostsim::Layer markLayer(const std::vector<Point>& centres) {
    std::vector<Art> marks;
    for (const Point& c : centres) marks.push_back(circle(c, 5 / 25.4 * 72));
    return hostsim::makeLayer(kMarks, marks);
}

}  // namespace tarnis_test
