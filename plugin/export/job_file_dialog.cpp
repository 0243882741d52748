// "S": the save dialog that proposes the job file's name, then the job file written and recorded.
#include "job_file_dialog.h"

#include <windows.h>

#include <commdlg.h>

#include <cstring>

#include "commands.h"
#include "job_file.h"
#include "layer_reading.h"
#include "ledger_commands.h"

namespace tarnis {

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const unsigned char c : name)
        if (c < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
    return true;
}

namespace {

constexpr const char* kJobFolder = "C:\\Users\\Public\\Documents\\TarnisCommonPlugin\\QR Jobs\\";
constexpr size_t kPathBuffer = 260;

// The process's current folder, in full whatever the code page; empty when it cannot be had.
std::wstring currentFolder() {
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    if (folder.empty()) return folder;
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    folder.resize(length < folder.size() ? length : 0);
    return folder;
}

// The save dialog, with the process's current folder put back afterwards: the dialog leaves it
// in the folder it showed (the job folder, which every user of the machine may write), saved or
// cancelled, and the host must never load a library from there.
bool showSaveDialog(OPENFILENAMEA& dialog) {
    const std::wstring current = currentFolder();
    const bool chosen = GetSaveFileNameA(&dialog) != 0;
    if (!current.empty()) SetCurrentDirectoryW(current.c_str());
    return chosen;
}

void showDialogAndWriteJob(HWND owner, const JobSettings& settings) {
    char fileName[kPathBuffer] = {};
    const std::string jobName =
        step(Said(say::kJobNotWritten, {say::kJobNameUnreadable}), findJobName);
    const std::string proposed = kJobFolder + jobName;
    if (isPlainFileName(jobName) && proposed.size() < kPathBuffer)
        std::memcpy(fileName, proposed.c_str(), proposed.size() + 1);

    OPENFILENAMEA dialog = {};
    dialog.lStructSize = 152;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = "HPGL Files(*.plt)\0*.plt\0";
    dialog.lpstrFile = fileName;
    dialog.nMaxFile = kPathBuffer;
    dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    dialog.FlagsEx = OFN_EX_NOPLACESBAR;
    // Cancelled: the operator's own choice, nothing to tell.
    if (!showSaveDialog(dialog)) return;

    // ".plt" is appended whatever the name ends in; a name that would not fit is not written.
    const std::string path = std::string(fileName) + ".plt";
    if (path.size() >= kPathBuffer)
        throw CommandStopped(Said(say::kJobNotWritten, {say::kFileNameTooLong}));
    if (!writeJobFile(path, settings))
        throw CommandStopped(Said(say::kJobNotWritten, {say::kFolderNotWritable}));
    // The shop's job ledger, when there is one, records the file it now holds.
    if (const Notice notRecorded = recordJobFile(path, jobName)) throw CommandStopped(*notRecorded);
}

}  // namespace

Notice saveJobFileDialog(HWND owner, const JobSettings& settings) {
    return runCommand(Said(say::kJobNotWritten, {say::kUnexpectedIt}),
                      [&] { showDialogAndWriteJob(owner, settings); });
}

}  // namespace tarnis
