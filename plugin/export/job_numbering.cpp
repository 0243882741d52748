// The job counter, the "S" command's save dialog and the "O" command's document copy.
#include "job_numbering.h"

#include <windows.h>

#include <commdlg.h>

#include <sddl.h>

#include <cstring>

#include "commands.h"
#include "core/job_counter.h"
#include "host_calls.h"
#include "job_file.h"
#include "kernel_handle.h"
#include "layer_reading.h"
#include "ledger_commands.h"

namespace tarnis {

namespace {

constexpr const char* kJobFolder = "C:\\Users\\Public\\Documents\\TarnisCommonPlugin\\QR Jobs\\";
constexpr const char* kCopyAsSaved = "C:\\Users\\Public\\Documents\\TarnisCommonPlugin\\ABDOPQR.ai";
constexpr const char* kCopyFinal = "C:\\Users\\Public\\Documents\\TarnisCommonPlugin\\ABDOPQR.pdf";
constexpr size_t kPathBuffer = 260;

constexpr uint32_t fourCC(const char (&code)[5]) {
    return static_cast<uint32_t>(AI_FOURCC(code[0], code[1], code[2], code[3]));
}

// Plays the host's "save as" with its any-format writer, PDF on, to `path`. Every parameter is
// set, or nothing is saved: without its PDF setting the host would write another format under the
// name the print step takes for a PDF.
void saveDocumentAs(const char* path) {
    const ActionParameters parameters = host::actions.newParameters();
    host::actions.setString(parameters, fourCC("name"), HostString::fromPlatformText(path));
    host::actions.setString(parameters, fourCC("frmt"), "Adobe Illustrator Any Format Writer");
    host::actions.setBoolean(parameters, fourCC("gprm"), false);
    host::actions.setBoolean(parameters, fourCC("pdf "), true);
    host::actions.play("adobe_saveDocumentAs", kDialogOff, parameters);
}

}  // namespace

// --- The job counter ---------------------------------------------------------------------

namespace {

// A counter file larger than this is not the plug-in's.
constexpr LONGLONG kCounterFileLimit = 64 * 1024;

// Every plug-in on the machine, in any session and of any user, takes its turn at the counter
// under this mutex. Everyone may wait for it and release it (SYNCHRONIZE | MUTEX_MODIFY_STATE),
// and nothing more.
constexpr const char* kCounterMutex = "Global\\TarnisJobCounter";
constexpr const char* kCounterMutexAccess = "D:(A;;0x00100001;;;WD)";
constexpr DWORD kCounterTurnTimeoutMs = 5000;

// One turn at the counter, held from construction to destruction. A turn whose holder died passes
// on: its write-back was one write of the whole text, made or not made.
class CounterTurn {
public:
    CounterTurn() {
        PSECURITY_DESCRIPTOR access = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(
                kCounterMutexAccess, SDDL_REVISION_1, &access, nullptr))
            return;
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, access, FALSE};
        mutex_ = KernelHandle(
            CreateMutexExA(&attributes, kCounterMutex, 0, SYNCHRONIZE | MUTEX_MODIFY_STATE));
        LocalFree(access);
        if (!mutex_) return;
        const DWORD waited = WaitForSingleObject(mutex_.get(), kCounterTurnTimeoutMs);
        held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ~CounterTurn() {
        if (held_) ReleaseMutex(mutex_.get());
    }
    CounterTurn(const CounterTurn&) = delete;
    CounterTurn& operator=(const CounterTurn&) = delete;

    bool held() const { return held_; }

private:
    KernelHandle mutex_;
    bool held_ = false;
};

// The counter file, open for a whole turn: others may read it meanwhile, nobody may write it.
KernelHandle openCounterFile(DWORD disposition) {
    return KernelHandle(CreateFileA(kCounterFile, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The counter file's text and the counter it holds.
struct StoredCounter {
    std::string text;
    long long value = 0;
};

// The counter in an open counter file; nothing when the file cannot be read, or holds no value
// under the counter's key, or one that is empty or not a plain number.
std::optional<StoredCounter> readCounter(HANDLE file) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size) || size.QuadPart > kCounterFileLimit) return std::nullopt;
    StoredCounter stored;
    stored.text.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!stored.text.empty() &&
        (!ReadFile(file, stored.text.data(), static_cast<DWORD>(size.QuadPart), &read, nullptr) ||
         read != size.QuadPart))
        return std::nullopt;
    // A file without the key, or with an empty value, reads as no counter: only a missing file
    // starts the count.
    const std::optional<long long> counter = parseJobCounter(counterValueIn(stored.text));
    if (!counter) return std::nullopt;
    stored.value = *counter;
    return stored;
}

// Replaces the whole content of an open file and sees it on disk: a number is issued only once a
// power cut can no longer take the counter back.
bool writeWhole(HANDLE file, const std::string& text) {
    DWORD written = 0;
    return SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) &&
           WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size() && SetEndOfFile(file) && FlushFileBuffers(file);
}

// The first number of a machine: the counter file is made, holding it. A file that could not be
// written whole is taken away again, so that the machine still has no counter file rather than
// one without a number.
std::optional<std::string> startCounter() {
    const std::optional<std::string> number = jobNumberAfter(kFirstJobCounter);
    KernelHandle file = openCounterFile(CREATE_NEW);
    if (!number || !file) return std::nullopt;
    if (writeWhole(file.get(), withCounterValue("", *number)) && file.reset()) return number;
    file.reset();
    DeleteFileA(kCounterFile);
    return std::nullopt;
}

}  // namespace

std::optional<long long> readJobCounter() {
    const CounterTurn turn;
    if (!turn.held()) return std::nullopt;
    const KernelHandle file = openCounterFile(OPEN_EXISTING);
    if (!file) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return kFirstJobCounter;
        return std::nullopt;
    }
    const std::optional<StoredCounter> stored = readCounter(file.get());
    if (!stored) return std::nullopt;
    return stored->value;
}

std::optional<std::string> nextJobNumber() {
    // Read, increment and write-back are one step: one turn, one open of the file.
    const CounterTurn turn;
    if (!turn.held()) return std::nullopt;
    KernelHandle file = openCounterFile(OPEN_EXISTING);
    if (!file) {
        // Only a machine without a counter file starts counting; a file that is there but cannot
        // be opened (held by another program, no access) issues nothing.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return startCounter();
        return std::nullopt;
    }
    const std::optional<StoredCounter> stored = readCounter(file.get());
    if (!stored) return std::nullopt;
    const std::optional<std::string> number = jobNumberAfter(stored->value);
    if (!number) return std::nullopt;
    if (!writeWhole(file.get(), withCounterValue(stored->text, *number)) || !file.reset())
        return std::nullopt;
    return number;
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const unsigned char c : name)
        if (c < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
    return true;
}

namespace {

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

}  // namespace

namespace {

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

void discardDocumentCopies() {
    // The print step takes whatever "ABDOPQR.pdf" holds: the older copy goes before the new one
    // is made, so that a failed save leaves no copy rather than another document's. A copy held
    // open by a viewer cannot go, and stays.
    DeleteFileA(kCopyFinal);
    // A copy left from an earlier failed save must not be taken for the new one.
    DeleteFileA(kCopyAsSaved);
}

namespace {

void saveCopy() {
    discardDocumentCopies();
    bool saved = true;
    try {
        saveDocumentAs(kCopyAsSaved);
    } catch (const ai::Error&) {
        saved = false;
    }
    // The new copy takes the final name only when it is whole, in one move.
    if (saved &&
        MoveFileExA(kCopyAsSaved, kCopyFinal, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return;
    DeleteFileA(kCopyAsSaved);
    throw CommandStopped(Said(say::kCopyNotWritten, {Said::verbatim(kCopyFinal)}));
}

}  // namespace

Notice saveDocumentCopy() {
    return runCommand(say::kCopyStopped, saveCopy);
}

}  // namespace tarnis
