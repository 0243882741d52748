// The "S" command's save dialog leaves the host process's current folder where it was: the job
// folder may be written by every user of the machine, and the host must never load a library from
// there.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "commands.h"
#include "hosted_export.h"

namespace {

const std::string kCommonFolder = "C:\\Users\\Public\\Documents\\TarnisCommonPlugin";
const std::string kJobFolder = kCommonFolder + "\\QR Jobs";

std::string currentFolder() {
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    return folder;
}

void removeJobFolder() {
    DeleteFileA((kJobFolder + "\\50000123.plt").c_str());
    RemoveDirectoryA(kJobFolder.c_str());
    RemoveDirectoryA(kCommonFolder.c_str());
}

// A document with a job number, so that the dialog opens in the job folder; the host's current
// folder is a folder of the test's own.
class SaveDialogFolder : public tarnis_test::HostedExport {
protected:
    void SetUp() override {
        HostedExport::SetUp();
        removeJobFolder();
        CreateDirectoryA(kCommonFolder.c_str(), nullptr);
        CreateDirectoryA(kJobFolder.c_str(), nullptr);
        document().layers.push_back(hostsim::makeLayer(tarnis_test::kQrPrefix + u"50000123"));
        document().layers.push_back(
            tarnis_test::markLayer({{72, -72}, {504, -72}, {72, -720}, {504, -720}}));
        previous = currentFolder();
        ASSERT_TRUE(SetCurrentDirectoryA(start.path().c_str()));
    }
    void TearDown() override {
        SetCurrentDirectoryA(previous.c_str());
        removeJobFolder();
        HostedExport::TearDown();
    }
    tarnis_test::TempFolder start;
    std::string previous;
};

TEST_F(SaveDialogFolder, TheCurrentFolderIsPutBackAfterTheDialog) {
    struct Case {
        const char* what;
        std::optional<std::string> answer;  // "": save under the proposed name
    };
    const Case cases[] = {{"saved in the job folder", ""}, {"cancelled", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileA((kJobFolder + "\\50000123.plt").c_str());
        host.answerSaveDialogWith(c.answer);
        EXPECT_EQ(tarnis::saveJobFileDialog(nullptr, *settings), std::nullopt);
        EXPECT_EQ(_stricmp(host.lastProposedFolder().value_or("").c_str(), kJobFolder.c_str()), 0)
            << host.lastProposedFolder().value_or("<none>");
        EXPECT_EQ(tarnis_test::fileExists(kJobFolder + "\\50000123.plt"), c.answer.has_value());
        EXPECT_EQ(currentFolder(), start.path());
    }
}

}  // namespace
