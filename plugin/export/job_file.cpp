#include "job_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "core/job_text.h"
#include "kernel_handle.h"
#include "layer_reading.h"

namespace tarnis {

namespace {

// Long enough to find a free name among the files of a busy folder.
constexpr size_t kTemporaryNameLength = 8;
constexpr int kTemporaryNameTries = 100;
constexpr size_t kLongestPath = MAX_PATH - 1;

// Where the file name begins in an ANSI path: after the last separator, stepping over whole
// characters of the code page (the second byte of a double-byte character may look like '\\').
size_t fileNameBegin(const std::string& path) {
    size_t begin = 0;
    for (const char* c = path.c_str(); *c != '\0'; c = CharNextA(c))
        if (*c == '\\' || *c == '/' || *c == ':') begin = static_cast<size_t>(c - path.c_str()) + 1;
    return begin;
}

// A file of a short name beside the one it will become, removed again unless it became it.
class TemporaryFile {
public:
    // Made in the folder of `finalPath` under a name no longer than the room the final name
    // leaves (so a legal final name never makes it fail), "~" and hexadecimal digits: no job
    // extension, so that nothing takes it for a job.
    explicit TemporaryFile(const std::string& finalPath) {
        const std::string folder = finalPath.substr(0, fileNameBegin(finalPath));
        if (folder.size() >= kLongestPath) return;
        const size_t digits = std::min(kTemporaryNameLength, kLongestPath - folder.size()) - 1;
        unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 12);
        for (int i = 0; i < kTemporaryNameTries && !file_; ++i, ++seed) {
            path_ = folder + '~';
            for (size_t d = 0; d < digits; ++d) path_ += "0123456789ABCDEF"[(seed >> (4 * d)) & 15];
            file_ = KernelHandle(CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file_ && GetLastError() != ERROR_FILE_EXISTS) break;
        }
        if (!file_) path_.clear();
    }
    ~TemporaryFile() {
        file_.reset();
        if (!path_.empty()) DeleteFileA(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    explicit operator bool() const { return static_cast<bool>(file_); }

    // Writes the text and sees it on disk, so that no power cut can leave the final name holding
    // a short or empty file once it has been moved there.
    bool write(const JobText& text) {
        for (const std::string_view piece : text.pieces()) {
            DWORD written = 0;
            if (!WriteFile(file_.get(), piece.data(), static_cast<DWORD>(piece.size()), &written,
                           nullptr) ||
                written != piece.size())
                return false;
        }
        return FlushFileBuffers(file_.get()) && file_.reset();
    }

    // Moves the written file to the final name, replacing what was there.
    bool becomeFile(const std::string& finalPath) {
        if (file_ || path_.empty() ||
            !MoveFileExA(path_.c_str(), finalPath.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return false;
        path_.clear();
        return true;
    }

private:
    std::string path_;
    KernelHandle file_;
};

}  // namespace

namespace {

Said notWritten(const Wording& why, std::vector<Said> parts = {}) {
    return Said(say::kJobNotWritten, {Said(why, std::move(parts))});
}

std::string oneDecimal(double millimetres) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", millimetres);
    return text;
}

// Marks that are no rectangle would have the plotter align to the wrong mark: the whole sheet
// would be cut wrong.
Said marksNoRectangle(const MarkFault& fault) {
    static const Wording* const kCorners[] = {&say::kTopLeft, &say::kTopRight, &say::kBottomLeft,
                                              &say::kBottomRight};
    const auto detail = [&]() -> Said {
        switch (fault.kind) {
            case MarkFault::Kind::Count:
                if (fault.count == 1) return say::kOnlyOneMark;
                return Said(say::kMarkCount, {Said::verbatim(std::to_string(fault.count))});
            case MarkFault::Kind::NotANumber:
                return say::kMarkNotANumber;
            case MarkFault::Kind::CornerMissing:
                return Said(say::kCornerWithoutMark, {*kCorners[fault.corner]});
            case MarkFault::Kind::OffCorner:
                return Said(say::kMarkOffCorner, {Said::verbatim(oneDecimal(fault.millimetres))});
            case MarkFault::Kind::TooClose:
                break;
        }
        return Said(say::kMarksTooClose, {Said::verbatim(oneDecimal(fault.millimetres))});
    };
    return notWritten(say::kMarksNoRectangle, {detail()});
}

}  // namespace

JobText buildJobText(const JobSettings& settings) {
    const std::string jobName = step(notWritten(say::kJobNameUnreadable), findJobName);
    const point_list marks = step(notWritten(say::kMarksUnreadable), collectMarkPoints);
    if (marks.empty()) throw CommandStopped(notWritten(say::kNoMarks));
    if (const std::optional<MarkFault> fault = markRectangleFault(marks))
        throw CommandStopped(marksNoRectangle(*fault));

    JobTextWriter writer(jobName, marks, settings.sheet.curveStep, settings.sheet.curveTolerance);
    NewLayers made;
    step(notWritten(say::kCreaseUnreadable), [&] {
        forEachLayerPath(
            kCreaseLayerTitle, [&](const bezier_list& path) { writer.addCreasePath(path); }, made);
    });
    step(notWritten(say::kCutUnreadable), [&] {
        forEachLayerPath(
            kCutLayerTitle, [&](const bezier_list& path) { writer.addCutPath(path); }, made);
    });
    std::optional<JobText> text = writer.finish();
    if (!text) throw CommandStopped(notWritten(say::kOutOfReach));
    made.keepAll();
    return std::move(*text);
}

bool writeWholeFile(const std::string& path,
                    const std::function<std::optional<JobText>()>& makeText) {
    // The file beside the final one is made first: a folder that cannot be written ends the
    // command before the text is made.
    TemporaryFile file(path);
    if (!file) return false;
    const std::optional<JobText> text = makeText();
    return text && file.write(*text) && file.becomeFile(path);
}

bool writeJobFile(const std::string& path, const JobSettings& settings) {
    return writeWholeFile(path,
                          [&settings] { return std::optional<JobText>(buildJobText(settings)); });
}

}  // namespace tarnis
