// The "S" command's save dialog leaves the host process's current folder where it was: the folder
// the user saves in may be written by every user of the machine, and the host must never load a
// library from there.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "commands.h"
#include "hosted_export.h"

namespace {

using tarnis_test::TempFolder;

std::string currentFolder() {
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    return folder;
}

class SaveDialogFolder : public tarnis_test::HostedExport {
protected:
    void SetUp() override {
        HostedExport::SetUp();
        document().layers.push_back(tarnis_test::markLayer({{72, -72}, {504, -720}}));
        previous = currentFolder();
        ASSERT_TRUE(SetCurrentDirectoryA(start.path().c_str()));
    }
    void TearDown() override {
        SetCurrentDirectoryA(previous.c_str());
        HostedExport::TearDown();
    }
    TempFolder start;      // the host's current folder before the dialog
    TempFolder saveHere;   // the folder the user saves in
    std::string previous;
};

TEST_F(SaveDialogFolder, TheCurrentFolderIsPutBackAfterTheDialog) {
    struct Case {
        const char* what;
        bool save;
    };
    for (const Case c : {Case{"saved", true}, Case{"cancelled", false}}) {
        SCOPED_TRACE(c.what);
        const std::string job = saveHere.file("job");
        host.answerSaveDialogWith(c.save ? std::optional<std::string>(job) : std::nullopt);
        tarnis::saveJobFileDialog(nullptr, *settings);
        EXPECT_EQ(host.saveDialogsShown(), c.save ? 1 : 2);
        EXPECT_EQ(tarnis_test::fileExists(job + ".plt"), c.save);
        EXPECT_EQ(currentFolder(), start.path());
    }
}

}  // namespace
