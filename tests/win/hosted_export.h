// A host simulator with the plug-in's suites acquired in this process, so that the export
// functions can be called directly against a document of the test's own making.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_stop.h"
#include "host.h"
#include "job_settings.h"

namespace tarnis_test {

// Layer titles.
inline const std::u16string kCrease = u"\u538B\u75D5\u5C42";
inline const std::u16string kCut = u"\u5207\u5272\u5C42";
inline const std::u16string kMarks = u"\u6807\u8BB0\u5C42";
inline const std::u16string kAssist = u"\u8F85\u52A9\u5C42";
inline const std::u16string kExtra = u"\u9644\u52A0\u5C42";
inline const std::u16string kQrPrefix = u"\u4E8C\u7EF4\u7801:";

class HostedExport : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    hostsim::Document& document() { return host.document(); }
    // The layer with that title; fails the test when there is none.
    const hostsim::Layer& layer(const std::u16string& title);
    const hostsim::Layer* findLayer(const std::u16string& title);
    int layerCount(const std::u16string& title);

    hostsim::Host host{2021};
    std::unique_ptr<tarnis::JobSettings> settings;
};

// A throwaway folder under the Windows temporary folder; removed with its files at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);

// A command's notice in English, as these tests compare it.
inline std::optional<std::string> english(const tarnis::Notice& notice) {
    if (!notice) return std::nullopt;
    return notice->english();
}
bool fileExists(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

// Paths and marks for the documents of the tests.
hostsim::Art square(double left, double top, double side);
// A closed path of straight segments through the corners.
hostsim::Art polygon(std::initializer_list<hostsim::Point> corners);
hostsim::Art openPolyline(std::initializer_list<hostsim::Point> corners);
// A circle of diameter d centred at c, as four cubics.
hostsim::Art circle(hostsim::Point c, double d);
// A mark layer with circles of 5 mm centred at the points.
hostsim::Layer markLayer(const std::vector<hostsim::Point>& centres);

// Where a call comes in a press: the fault point (counted from 1, as Host::armFaults takes it) of
// the `occurrence`-th call named `call` ("AI Layer Suite InsertLayer") among the points a
// fault-free press counted; 0 when the press makes no such call.
int faultPointOf(const std::vector<std::string>& points, const std::string& call, int occurrence);

// The titles of the document's layers, top first.
std::vector<std::u16string> layerTitles(const hostsim::Document& document);
// A layer's art as text, selection aside.
std::string artText(const hostsim::Layer& layer);

}  // namespace tarnis_test
