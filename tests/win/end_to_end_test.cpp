// The whole flow as a user meets it, in every build: start-up in a host of the build's year, the
// menu item shows the panel, then M, Q, O and S are clicked on the sample sheet and the save dialog
// is answered. The outputs go to a folder per year, where the native build's checks read them with
// peers that no one here wrote (pdftoppm, zbarimg, hp2xx).
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hosted_export.h"
#include "plugin_under_test.h"

namespace {

const std::u16string kPanel = u"Tarnis";
using tarnis_test::kQrPrefix;
const std::string kCommonFolder = "C:\\Users\\Public\\Documents\\TarnisCommonPlugin";
const std::string kJobFolder = kCommonFolder + "\\QR Jobs";

std::string windowsPath(std::string unixPath) {
    for (char& c : unixPath)
        if (c == '/') c = '\\';
    return "Z:" + unixPath;
}

hostsim::Document sampleDocument() {
    std::ifstream in(windowsPath(TARNIS_SAMPLE_DOCUMENT), std::ios::binary);
    std::ostringstream json;
    json << in.rdbuf();
    std::string why;
    auto document = hostsim::readDocumentJson(json.str(), &why);
    EXPECT_TRUE(document.has_value()) << why;
    return document.value_or(hostsim::Document{});
}

std::string jobNumber(const hostsim::Document& document) {
    for (const auto& layer : document.layers)
        if (layer.title.rfind(kQrPrefix, 0) == 0)
            return hostsim::utf8FromUtf16(layer.title.substr(kQrPrefix.size()));
    return {};
}

class EndToEnd : public ::testing::TestWithParam<int> {};

TEST_P(EndToEnd, MarksQrCopyAndJobOnTheSampleSheet) {
    const int year = GetParam();
    const std::string out = windowsPath(TARNIS_E2E_OUT) + "\\" + std::to_string(year);
    CreateDirectoryA(windowsPath(TARNIS_E2E_OUT).c_str(), nullptr);
    CreateDirectoryA(out.c_str(), nullptr);
    CreateDirectoryA(kCommonFolder.c_str(), nullptr);
    CreateDirectoryA(kJobFolder.c_str(), nullptr);

    auto host = tarnis_test::loadedHost(year);
    host->setDocument(sampleDocument());
    ASSERT_EQ(host->startup(), kAINoErr) << host->faults();
    EXPECT_EQ(host->notify(kAIApplicationStartedNotifier), kAINoErr);
    EXPECT_EQ(host->chooseMenuItem("Tarnis"), kAINoErr);
    ASSERT_TRUE(host->panels().at(0).shown);
    EXPECT_TRUE(host->menuItems().at(0).checked);

    ASSERT_TRUE(host->clickPanelButton(kPanel, "M"));
    ASSERT_TRUE(host->clickPanelButton(kPanel, "Q"));
    const std::string number = jobNumber(host->document());
    ASSERT_EQ(number.size(), 8u);
    ASSERT_TRUE(host->clickPanelButton(kPanel, "O"));

    // Save under the name the dialog proposes: the job number in the job folder.
    host->answerSaveDialogWith("");
    ASSERT_TRUE(host->clickPanelButton(kPanel, "S"));
    EXPECT_EQ(host->saveDialogsShown(), 1);
    const std::string job = kJobFolder + "\\" + number + ".plt";
    ASSERT_TRUE(tarnis_test::fileExists(job));

    EXPECT_EQ(host->notify(kAIApplicationShutdownNotifier), kAINoErr);
    EXPECT_EQ(host->shutdown(), kAINoErr);
    EXPECT_TRUE(tarnis_test::eachSuiteHeldOnce(*host));
    EXPECT_EQ(host->faults(), "");

    // For the checks of the native build.
    tarnis_test::writeFile(out + "\\document.json", hostsim::writeDocumentJson(host->document()));
    tarnis_test::writeFile(out + "\\number.txt", number);
    EXPECT_TRUE(CopyFileA(job.c_str(), (out + "\\job.plt").c_str(), FALSE));
    EXPECT_TRUE(CopyFileA((kCommonFolder + "\\ABDOPQR.pdf").c_str(), (out + "\\sheet.pdf").c_str(),
                          FALSE));
}

INSTANTIATE_TEST_SUITE_P(Years, EndToEnd, ::testing::ValuesIn(tarnis_test::kYears));

}  // namespace
