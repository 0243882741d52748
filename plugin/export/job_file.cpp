#include "job_file.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "core/job_text.h"
#include "layer_reading.h"

namespace tarnis {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::optional<JobText> buildJobText(const JobSettings& settings) {
    const std::string jobName = findJobName();
    JobTextWriter writer(jobName, collectMarkPoints(), settings.sheet.curveStep,
                         settings.sheet.curveTolerance);
    forEachLayerPath(kCreaseLayerTitle, [&](const bezier_list& path) { writer.addCreasePath(path); });
    forEachLayerPath(kCutLayerTitle, [&](const bezier_list& path) { writer.addCutPath(path); });
    return writer.finish();
}

bool writeJobFile(const std::string& path, const JobSettings& settings) {
    // The file beside the final one is opened first: a folder that cannot be written ends the
    // command before the document is touched.
    const std::string partial = path + ".partial";
    File file(std::fopen(partial.c_str(), "wb"));
    if (!file) return false;

    const std::optional<JobText> text = buildJobText(settings);
    bool written = text.has_value();
    if (text) {
        for (const std::string_view piece : text->pieces())
            written = written && std::fwrite(piece.data(), 1, piece.size(), file.get()) == piece.size();
    }
    const bool closed = std::fclose(file.release()) == 0;
    if (written && closed &&
        MoveFileExA(partial.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    std::remove(partial.c_str());
    return false;
}

}  // namespace tarnis
