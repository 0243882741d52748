// The text of the cutting plotter's job file: one line of HPGL with the registration marks' device
// record in front. Pure: geometry in, text out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"

namespace tarnis {

// Points to plotter units of 0.025 mm: v / 72 * 25.4 * 40, in that order.
double toPlotterUnits(double points);

// trunc(units + 0.5), or nothing when the result is not a number that a 32-bit signed integer
// holds. (Rounds half up, so -1.5 gives -1 and 2.5 gives 3.)
std::optional<std::int32_t> roundPlotterUnits(double units);

// A length in points as the plotter unit count the job text writes; nothing when it cannot be
// written.
std::optional<std::int32_t> plotterCoordinate(double points);

// The whole job text: the mark record
//   "MD0,0," dy "," dx "," then "4;" (no job name) or "5;" (a job name)
// with dy, dx the distance from the first to the last mark, then
//   "IN;PA;SP1;" crease polylines "SP2;" cut polylines "PU;!PG;"
// where each non-empty polyline is "PU" Y "," X ";" for its first start point and "PD" followed by
// Y "," X for every end point, separated by "," and closed by ";". Y is the distance down the page
// and X the distance to the right, both from the first mark, so the line lists must already be
// mirrored (flipLineLists) and the marks sorted (sortMarkPoints); the shift to the first mark is
// done here.
//
// Nothing is returned when there are no marks, or when any mark or line coordinate is not finite or
// does not fit the plotter's 32-bit coordinates: a plotter must never receive a wrapped or garbage
// coordinate, so such a job is refused whole.
//
// For lines already flattened; the export writes the same text from the paths in one pass, with
// JobTextWriter below.
std::optional<std::string> composeJobText(const std::string& jobName, const point_list& sortedMarks,
                                          const line_list_list& creaseFlipped,
                                          const line_list_list& cutFlipped);

// A job text, held in blocks so that it never has to move to grow: a text of n bytes takes n bytes
// and the unused end of its last block, never a second copy of itself.
class JobText {
public:
    // The most a block holds.
    static constexpr std::size_t kBlockSize = 64 * 1024;

    std::size_t size() const { return size_; }

    // The text in pieces, one per block: written one after the other, they are the text.
    std::vector<std::string_view> pieces() const;

    // The text in one string: a copy, for small texts and tests.
    std::string str() const;

private:
    friend class JobTextWriter;
    struct Block {
        std::unique_ptr<char[]> bytes;  // uninitialised past `used`
        std::size_t used = 0;
    };
    std::vector<Block> blocks_;
    std::size_t size_ = 0;
};

// Writes the job text of composeJobText one path at a time: each path is flattened, mirrored,
// measured from the first mark and written before the next is added, so that the text is the only
// thing that grows. No list of lines is made, and a caller can hand the paths over as it reads
// them. The text is byte for byte that of flattening the paths with flattenBezierLists, mirroring
// them with flipLineLists and composing them with composeJobText, refusals included.
//
// All crease paths come first, then all cut paths.
class JobTextWriter {
public:
    // The marks as sortMarkPoints gives them; the step and tolerance as flattenBezier takes them.
    JobTextWriter(const std::string& jobName, const point_list& sortedMarks, double step,
                  double tolerance);

    // One crease path (pen 1). Throws std::logic_error once a cut path was added.
    void addCreasePath(const bezier_list& path);
    // One cut path (pen 2).
    void addCutPath(const bezier_list& path);

    // The text, or nothing when the job is refused: no marks, or a mark or line coordinate that is
    // not finite or does not fit the plotter's 32-bit coordinates. A refused job drops what it had
    // written and skips the paths added after. The writer is spent once it has answered.
    std::optional<JobText> finish();

    // The curve points evaluated so far.
    std::size_t curveEvaluations() const { return curveEvaluations_; }

private:
    void addPath(const bezier_list& path);
    // The point mirrored, measured from the first mark and written "Y,X" with the terminator;
    // false, with nothing written, when it cannot be written.
    bool writePoint(const point& p, char terminator);
    bool isWritable(const point& p) const;
    void write(const char* text, std::size_t length);
    void makeRoom(std::size_t length);
    void closeBlock();
    void refuse();

    CurveFlattener flattener_;
    point origin_;
    JobText text_;
    char* cursor_ = nullptr;
    char* limit_ = nullptr;
    bool refused_ = false;
    bool cutStarted_ = false;
    std::size_t curveEvaluations_ = 0;
};

// The whole job in one call, through JobTextWriter: the crease paths, then the cut paths.
std::optional<JobText> composeJobTextFromPaths(const std::string& jobName,
                                               const point_list& sortedMarks,
                                               const bezier_list_list& creasePaths,
                                               const bezier_list_list& cutPaths, double step,
                                               double tolerance);

}  // namespace tarnis
