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

std::optional<std::string> buildJobText(const JobSettings& settings) {
    const std::string jobName = findJobName();
    const point_list marks = collectMarkPoints();
    const line_list_list crease = flipLineLists(
        layerLineLists(kCreaseLayerTitle, settings.curveStep, settings.curveTolerance));
    const line_list_list cut =
        flipLineLists(layerLineLists(kCutLayerTitle, settings.curveStep, settings.curveTolerance));
    return composeJobText(jobName, marks, crease, cut);
}

bool writeJobFile(const std::string& path, const JobSettings& settings) {
    // The file beside the final one is opened first: a folder that cannot be written ends the
    // command before the document is touched.
    const std::string partial = path + ".partial";
    File file(std::fopen(partial.c_str(), "wb"));
    if (!file) return false;

    const std::optional<std::string> text = buildJobText(settings);
    const bool written =
        text && std::fwrite(text->data(), 1, text->size(), file.get()) == text->size();
    const bool closed = std::fclose(file.release()) == 0;
    if (written && closed &&
        MoveFileExA(partial.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    std::remove(partial.c_str());
    return false;
}

}  // namespace tarnis
