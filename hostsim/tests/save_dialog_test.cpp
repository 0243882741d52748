// The host answers the plug-in's own save dialog (GetSaveFileNameA) from the script.
#include <windows.h>
// commdlg.h needs windows.h before it
#include <commdlg.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "host.h"

namespace {

struct DialogResult {
    bool saved;
    std::string fileName;
};

// Shows the save dialog the way the plug-in does: ANSI, with a proposed name in the buffer.
DialogResult showSaveDialog(const std::string& proposed) {
    char fileName[MAX_PATH] = {};
    std::strncpy(fileName, proposed.c_str(), MAX_PATH - 1);
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = "HPGL Files(*.plt)\0*.plt\0";
    dialog.lpstrFile = fileName;
    dialog.nMaxFile = MAX_PATH;
    dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    dialog.FlagsEx = OFN_EX_NOPLACESBAR;
    const bool saved = GetSaveFileNameA(&dialog) != 0;
    return {saved, fileName};
}

struct DialogCase {
    const char* name;
    bool scripted;                      // whether the script has an answer for the dialog
    std::optional<std::string> answer;  // nullopt: Cancel
    bool saved;
    const char* fileName;  // what the dialog hands back when saved
    const char* fault;     // a piece of the fault text; "" for a clean run
};

const DialogCase kDialogCases[] = {
    {"typed name is saved", true, "C:\\users\\Public\\Documents\\job", true,
     "C:\\users\\Public\\Documents\\job", ""},
    {"scripted cancel", true, std::nullopt, false, "", ""},
    {"no scripted answer cancels", false, std::nullopt, false, "", "no scripted answer"},
    {"folder that does not exist", true, "C:\\no such folder\\job", false, "",
     "unexpected dialog box"},
};

TEST(SaveDialog, AnswersFromTheScript) {
    for (const DialogCase& c : kDialogCases) {
        SCOPED_TRACE(c.name);
        hostsim::Host host(2021);
        if (c.scripted) host.answerSaveDialogWith(c.answer);

        DialogResult result = showSaveDialog("C:\\users\\Public\\Documents\\50000123");

        EXPECT_EQ(result.saved, c.saved) << "dialog error " << CommDlgExtendedError();
        if (c.saved) {
            EXPECT_EQ(result.fileName, c.fileName);
        }
        EXPECT_EQ(host.saveDialogsShown(), 1);
        EXPECT_EQ(host.pendingDialogAnswers(), 0);
        EXPECT_EQ(host.lastProposedFileName().value_or("(none)"), "50000123");
        EXPECT_EQ(host.lastProposedFolder().value_or("(none)"), "C:\\users\\Public\\Documents");
        const std::string faults = host.faults();
        if (*c.fault == 0) {
            EXPECT_EQ(faults, "");
        } else {
            EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
        }
    }
}

TEST(SaveDialog, EmptyProposalOpensWithAnEmptyName) {
    hostsim::Host host(2021);
    host.answerSaveDialogWith(std::nullopt);
    showSaveDialog("");
    EXPECT_EQ(host.lastProposedFileName().value_or("(none)"), "");
}

}  // namespace
