// "O": the document's PDF copy, saved by the host under a name of its own and moved to the final
// name only when whole.
#include <windows.h>

#include "commands.h"
#include "host_calls.h"

namespace tarnis {

namespace {

constexpr const char* kCopyAsSaved = "C:\\Users\\Public\\Documents\\TarnisCommonPlugin\\ABDOPQR.ai";
constexpr const char* kCopyFinal = "C:\\Users\\Public\\Documents\\TarnisCommonPlugin\\ABDOPQR.pdf";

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
