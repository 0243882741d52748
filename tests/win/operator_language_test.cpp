// The operator's language: every sentence the plug-in shows comes in Simplified Chinese where
// Windows' user interface language is Chinese, in English otherwise. This test runs twice, under
// a Chinese and an English Windows locale (LC_ALL, which Wine follows); each run shows every
// sentence in a box of the panel and reads back what the box says.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "commands.h"
#include "hosted_export.h"
#include "plugin_under_test.h"
#include "sentences.h"

namespace {

// Every box closed costs Wine two seconds under Xvfb unless the program's windows are unmanaged.
[[maybe_unused]] const bool kWindowsUnmanaged = (hostsim::unmanagedWindowsForThisProgram(), true);

using tarnis::Language;
using tarnis::Said;
using tarnis::Wording;

const std::u16string kPanel = u"Tarnis";

// The language the locale of this run stands for: Wine takes it from LC_ALL.
Language localeLanguage() {
    const char* locale = std::getenv("LC_ALL");
    return locale != nullptr && std::string(locale).rfind("zh", 0) == 0 ? Language::Chinese
                                                                        : Language::English;
}

bool hasChinese(const std::string& utf8) {
    // Every CJK ideograph and CJK punctuation starts with a lead byte 0xE3 to 0xE9 in UTF-8.
    for (const unsigned char c : utf8)
        if (c >= 0xE3 && c <= 0xE9) return true;
    return false;
}

class OperatorLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        host = tarnis_test::loadedHost(2021);
        hostsim::Document document;
        document.width = 595.28;
        document.height = 841.89;
        document.layers.push_back(hostsim::makeLayer(u"Layer 1"));
        host->setDocument(document);
        ASSERT_EQ(host->startup(), kAINoErr) << host->faults();
        ASSERT_EQ(host->chooseMenuItem("Tarnis"), kAINoErr);
        ASSERT_EQ(host->panels().size(), 1u);
        panel = host->panels()[0].window;
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(host->shutdown(), kAINoErr);
        EXPECT_EQ(host->faults(), "");
    }
    // What the box that `press` shows says; empty when it shows none.
    std::string shownBy(const std::function<void()>& press) {
        const size_t before = host->messageBoxes().size();
        press();
        const auto& boxes = host->messageBoxes();
        if (boxes.size() != before + 1) return {};
        EXPECT_EQ(boxes.back().caption, "Tarnis");
        EXPECT_TRUE(boxes.back().ownedByPanel);
        return boxes.back().text;
    }

    std::unique_ptr<hostsim::Host> host;
    HWND panel = nullptr;
};

TEST_F(OperatorLanguage, FollowsWindowsUserInterfaceLanguage) {
    EXPECT_EQ(tarnis::operatorLanguage(), localeLanguage());
}

// Each sentence with words of every kind in its places: a number, a path, the driver's own words.
TEST_F(OperatorLanguage, EverySentenceIsShownInTheOperatorsLanguage) {
    const Language language = localeLanguage();
    for (const Wording* wording : tarnis::say::kEvery) {
        SCOPED_TRACE(wording->english);
        const Said said(*wording, {Said::verbatim("50000123"),
                                   Said::verbatim("C:\\Users\\Public\\Documents\\MyPlugin.ini")});
        const std::string shown = shownBy([&] { tarnis::tellOperator(panel, said); });
        EXPECT_EQ(shown, said.in(language));
        EXPECT_EQ(hasChinese(shown), language == Language::Chinese);
        if (language == Language::Chinese) {
            EXPECT_NE(said.in(Language::English), shown);
        }
    }
}

// The sentences the plug-in itself shows when S stops, as the operator reads them.
TEST_F(OperatorLanguage, SaysWhySStopped) {
    const bool chinese = localeLanguage() == Language::Chinese;
    char folder[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    host->answerSaveDialogWith(std::string(folder) + "tarnis-language-job");
    EXPECT_EQ(shownBy([&] { host->clickPanelButton(kPanel, "S"); }),
              chinese ? "切割文件没有保存：版面上没有定位标记。请先按 M。"
                      : "The cutting job was not written: the sheet has no registration marks. "
                        "Press M first.");

    // Marks that are no rectangle: the bottom-right one 10 mm to the right of where the others
    // put it.
    const double mm = 72 / 25.4;
    host->document().layers.push_back(
        tarnis_test::markLayer({{72, -72}, {504, -72}, {72, -720}, {504 + 10 * mm, -720}}));
    host->answerSaveDialogWith(std::string(folder) + "tarnis-language-job");
    EXPECT_EQ(shownBy([&] { host->clickPanelButton(kPanel, "S"); }),
              chinese ? "切割文件没有保存：定位标记没有排成矩形（有一个标记偏离其他标记确定的位置 "
                        "10.0 毫米）。请重新按 M。"
                      : "The cutting job was not written: the registration marks do not form a "
                        "rectangle (one lies 10.0 mm from where the others put it). Press M "
                        "again.");
    EXPECT_EQ(GetFileAttributesA((std::string(folder) + "tarnis-language-job.plt").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

}  // namespace
