// The job counter, the "S" command's save dialog and the "O" command's document copy.
#include "job_numbering.h"

#include <windows.h>

#include <commdlg.h>

#include <cstdio>
#include <cstring>

#include "commands.h"
#include "host_calls.h"
#include "job_file.h"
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

// The stored counter: the default when the file, section or key is missing; nothing when the
// value is not a plain decimal number.
std::optional<long long> storedCounter() {
    char text[64] = {};
    GetPrivateProfileStringA(kCounterSection, kCounterKey, "", text, sizeof text, kCounterFile);
    if (text[0] == '\0') return kFirstCounter;
    long long value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || value > kLastCounter) return std::nullopt;
        value = value * 10 + (*c - '0');
    }
    return value;
}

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

std::optional<std::string> nextJobNumber() {
    const std::optional<long long> counter = storedCounter();
    if (!counter || *counter > kLastCounter) return std::nullopt;

    char number[10] = {};
    std::snprintf(number, sizeof number, "%lld", *counter + 1);
    if (!WritePrivateProfileStringA(kCounterSection, kCounterKey, number, kCounterFile))
        return std::nullopt;
    return std::string(number);
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const unsigned char c : name)
        if (c < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
    return true;
}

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
    if (!GetSaveFileNameA(&dialog)) return;

    // ".plt" is appended whatever the name ends in; a name that would not fit is not written.
    const std::string path = std::string(fileName) + ".plt";
    if (path.size() >= kPathBuffer) return;
    writeJobFile(path, settings);
}

int saveDocumentCopy() {
    // A copy left from an earlier failed save must not be taken for the new one.
    DeleteFileA(kCopyAsSaved);

    const AIErr saved = saveDocumentAs(kCopyAsSaved);

    // The previous copy is replaced only by a complete new one, in one move.
    if (saved != kAINoErr ||
        !MoveFileExA(kCopyAsSaved, kCopyFinal, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        DeleteFileA(kCopyAsSaved);
    return 0;
}

}  // namespace tarnis
