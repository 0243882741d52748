/*
 * Tells whether the outputs of a new run would replace those of an earlier job, and words the
 * refusal or the report. The job number comes from the title of the QR layer in the sheet already
 * standing at the output path; without one there is no earlier run to protect. The record built
 * from it then serves both the refusal and the report of a forced run.
 */
#include "earlier_run.h"

#include <sys/stat.h>

#include "files.h"
#include "sheet_job.h"
#include "sheet_layout.h"
#include "svg_sheet.h"
#include "text.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// Looks at the name itself with lstat, so a symbolic link counts as standing there even when its
// target is gone.
bool standsThere(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The job number of the sheet at `path`; "" when it has none or is no sheet at all (a file of
// another kind is refused on its own account).
std::string jobNumberOf(const std::string& path) {
    // A UserError from readFile ends here too, so a sheet that cannot be read counts as one
    // without a number.
    try {
        const SvgSheet sheet = SvgSheet::fromText(readFile(path), path);
        const std::optional<SheetLayer> qr = sheet.qrLayer();
        return qr ? jobNameFromTitle(qr->title) : std::string();
    } catch (const UserError&) {
        return {};
    }
}

std::string listed(const std::vector<std::string>& paths) {
    std::string text;
    // Two paths read "a and b", three read "a, b and c".
    for (std::size_t i = 0; i < paths.size(); ++i)
        text += (i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ") + paths[i];
    return text;
}

}  // namespace

std::optional<EarlierRun> earlierRun(const std::string& folder, const std::string& sheetPath,
                                     const std::vector<std::string>& otherOutputs) {
    if (!standsThere(sheetPath)) return std::nullopt;
    const std::string number = jobNumberOf(sheetPath);
    if (number.empty()) return std::nullopt;
    EarlierRun earlier{printable(number), {sheetPath}, std::nullopt};
    for (const std::string& path : otherOutputs)
        if (standsThere(path)) earlier.outputs.push_back(path);
    const std::string jobFile =
        (folder.empty() || folder.back() == '/' ? folder : folder + "/") + number + ".plt";
    // The number is text out of a file, so it is looked up as a file name only once
    // isPlainFileName accepts it. The lookup takes the number as read; the printable form is for
    // messages.
    if (isPlainFileName(number) && standsThere(jobFile)) earlier.jobFile = jobFile;
    return earlier;
}

void refuseReplacingEarlierRun(const std::optional<EarlierRun>& earlier, bool force) {
    if (!earlier || force) return;
    const bool one = earlier->outputs.size() == 1;
    throw UserError(listed(earlier->outputs) + (one ? " is" : " are") + " the output" +
                    (one ? "" : "s") + " of the earlier job " + earlier->jobNumber +
                    (earlier->jobFile ? " (its job file " + *earlier->jobFile + ")" : "") +
                    ": nothing written and no number issued (give another folder with --out, or "
                    "--force to replace " +
                    (one ? "it" : "them") + ")");
}

std::string replacedEarlierRun(const EarlierRun& earlier) {
    return "replaced " + listed(earlier.outputs) + " of the earlier job " + earlier.jobNumber +
           (earlier.jobFile ? " (its job file " + *earlier.jobFile + " stays)" : "");
}

}  // namespace tarnis::cli
