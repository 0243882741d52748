// The job counter, the "S" command's save dialog and the "O" command's document copy.
#include "job_numbering.h"

#include <windows.h>

#include <commdlg.h>

#include <sddl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "commands.h"
#include "host_calls.h"
#include "job_file.h"
#include "kernel_handle.h"
#include "layer_reading.h"

namespace tarnis {

namespace {

constexpr const char* kCounterSection = "TARNISAIOP";
constexpr const char* kCounterKey = "QRCODE";
constexpr long long kFirstCounter = 50000000;
constexpr long long kLastCounter = 999999998;  // its successor still has 9 digits

constexpr const char* kJobFolder = "C:\\Users\\Public\\Documents\\TarnisCommonPlugin\\QR Jobs\\";
constexpr const char* kCopyAsSaved = "C:\\Users\\Public\\Documents\\TarnisCommonPlugin\\ABDOPQR.ai";
constexpr const char* kCopyFinal = "C:\\Users\\Public\\Documents\\TarnisCommonPlugin\\ABDOPQR.pdf";
constexpr size_t kPathBuffer = 260;

constexpr uint32_t fourCC(const char (&code)[5]) {
    return static_cast<uint32_t>(AI_FOURCC(code[0], code[1], code[2], code[3]));
}

// An action parameter block, disposed of when it goes out of scope.
class ActionParameters {
public:
    ActionParameters() { gSuites.actionManager->AINewActionParamValue(&ref_); }
    ~ActionParameters() {
        if (ref_ != nullptr) gSuites.actionManager->AIDeleteActionParamValue(ref_);
    }
    ActionParameters(const ActionParameters&) = delete;
    ActionParameters& operator=(const ActionParameters&) = delete;
    AIActionParamValueRef get() const { return ref_; }

private:
    AIActionParamValueRef ref_ = nullptr;
};

// Plays the host's "save as" with its any-format writer, PDF on, to `path`.
AIErr saveDocumentAs(const char* path) {
    const ActionParameters parameters;
    const HostString name = HostString::fromPlatformText(path);
    const auto& actions = *gSuites.actionManager;
    actions.AIActionSetStringUS(parameters.get(), fourCC("name"), name.get());
    actions.AIActionSetString(parameters.get(), fourCC("frmt"),
                              "Adobe Illustrator Any Format Writer");
    actions.AIActionSetBoolean(parameters.get(), fourCC("gprm"), false);
    actions.AIActionSetBoolean(parameters.get(), fourCC("pdf "), true);
    return actions.PlayActionEvent("adobe_saveDocumentAs", kDialogOff, parameters.get());
}

}  // namespace

// --- The job counter ---------------------------------------------------------------------

namespace {

// A fresh counter file, laid out as the profile functions write it; the number and a line end
// follow.
constexpr const char* kFreshCounterText = "[TARNISAIOP]\r\nQRCODE=";
// A counter file larger than this is not the plug-in's.
constexpr LONGLONG kCounterFileLimit = 64 * 1024;

// Every plug-in on the machine, in any session and of any user, takes its turn at the counter
// under this mutex. Everyone may wait for it and release it (SYNCHRONIZE | MUTEX_MODIFY_STATE),
// and nothing more.
constexpr const char* kCounterMutex = "Global\\TarnisJobCounter";
constexpr const char* kCounterMutexAccess = "D:(A;;0x00100001;;;WD)";
constexpr DWORD kCounterTurnTimeoutMs = 5000;

// One turn at the counter, held from construction to destruction. A turn whose holder died passes
// on: its write-back was a single write, made or not made.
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

std::string_view withoutBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Section and key names compare as the profile functions compare them: without case and
// without the blanks around them.
bool sameName(std::string_view text, std::string_view name) {
    text = withoutBlanks(text);
    if (text.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// The counter file's text and where in it the stored value stands (blanks around it left out).
struct StoredCounter {
    std::string text;
    size_t valueBegin = 0, valueEnd = 0;
    long long value = 0;
};

// Finds the value of the first counter key in a counter section; false when there is none.
bool findCounterValue(StoredCounter& stored) {
    const std::string_view text = stored.text;
    bool inSection = false;
    for (size_t lineBegin = 0; lineBegin < text.size();) {
        const size_t lineEnd = std::min(text.find('\n', lineBegin), text.size());
        std::string_view line = text.substr(lineBegin, lineEnd - lineBegin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view content = withoutBlanks(line);
        const size_t equals = line.find('=');
        if (!content.empty() && content.front() == '[') {
            const size_t close = content.find(']');
            inSection = close != std::string_view::npos &&
                        sameName(content.substr(1, close - 1), kCounterSection);
        } else if (inSection && equals != std::string_view::npos &&
                   sameName(line.substr(0, equals), kCounterKey)) {
            const std::string_view value = withoutBlanks(line.substr(equals + 1));
            stored.valueBegin = value.empty() ? lineBegin + equals + 1
                                              : static_cast<size_t>(value.data() - text.data());
            stored.valueEnd = stored.valueBegin + value.size();
            return true;
        }
        lineBegin = lineEnd + 1;
    }
    return false;
}

// A plain decimal number that leaves room for a 9-digit successor; nothing for anything else, an
// empty value included.
std::optional<long long> counterValue(std::string_view text) {
    if (text.empty()) return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > kLastCounter) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kLastCounter) return std::nullopt;
    return value;
}

// The counter in an open counter file; nothing when the file cannot be read or holds no counter.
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
    if (!findCounterValue(stored)) return std::nullopt;
    const std::optional<long long> value =
        counterValue(std::string_view(stored.text)
                         .substr(stored.valueBegin, stored.valueEnd - stored.valueBegin));
    if (!value) return std::nullopt;
    stored.value = *value;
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
    const std::string number = std::to_string(kFirstCounter + 1);
    KernelHandle file = openCounterFile(CREATE_NEW);
    if (!file) return std::nullopt;
    if (writeWhole(file.get(), kFreshCounterText + number + "\r\n") && file.reset()) return number;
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
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return kFirstCounter;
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
    std::optional<StoredCounter> stored = readCounter(file.get());
    if (!stored) return std::nullopt;

    const std::string number = std::to_string(stored->value + 1);
    stored->text.replace(stored->valueBegin, stored->valueEnd - stored->valueBegin, number);
    if (!writeWhole(file.get(), stored->text) || !file.reset()) return std::nullopt;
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

void saveJobFileDialog(HWND owner, const JobSettings& settings) {
    char fileName[kPathBuffer] = {};
    const std::string jobName = findJobName();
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
    if (!showSaveDialog(dialog)) return;

    // ".plt" is appended whatever the name ends in; a name that would not fit is not written.
    const std::string path = std::string(fileName) + ".plt";
    if (path.size() >= kPathBuffer) return;
    writeJobFile(path, settings);
}

int saveDocumentCopy() {
    // The print step takes whatever "ABDOPQR.pdf" holds: the older copy goes before the new one
    // is made, so that a failed save leaves no copy rather than another document's. A copy held
    // open by a viewer cannot go, and stays.
    DeleteFileA(kCopyFinal);
    // A copy left from an earlier failed save must not be taken for the new one.
    DeleteFileA(kCopyAsSaved);

    const AIErr saved = saveDocumentAs(kCopyAsSaved);

    // The new copy takes the final name only when it is whole, in one move.
    if (saved != kAINoErr ||
        !MoveFileExA(kCopyAsSaved, kCopyFinal, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        DeleteFileA(kCopyAsSaved);
    return 0;
}

}  // namespace tarnis
