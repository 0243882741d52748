#include "job_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace tarnis {

namespace {

constexpr double kSmallestUnits = std::numeric_limits<std::int32_t>::min();
constexpr double kLargestUnits = std::numeric_limits<std::int32_t>::max();

// The longest number written is "-2147483648".
constexpr std::size_t kMaxNumberLength = 11;

// A guess at the text's size for one up-front reservation: typical coordinates take four or five
// digits. A larger text still grows geometrically, never once per line.
std::size_t expectedTextSize(const line_list_list& crease, const line_list_list& cut) {
    std::size_t size = 64;
    for (const line_list_list* lists : {&crease, &cut}) {
        for (const line_list& lines : *lists) size += 16 + 12 * lines.size();
    }
    return size;
}

bool isPlottable(const point& p, const point& origin) {
    return plotterCoordinate(p.y - origin.y) && plotterCoordinate(p.x - origin.x);
}

bool appendCoordinate(std::string& text, double points) {
    const std::optional<std::int32_t> units = plotterCoordinate(points);
    if (!units) return false;
    char digits[kMaxNumberLength];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, *units);
    text.append(digits, written.ptr);
    return true;
}

// "Y,X" of p measured from origin, then the terminator.
bool appendPair(std::string& text, const point& p, const point& origin, char terminator) {
    if (!appendCoordinate(text, p.y - origin.y)) return false;
    text += ',';
    if (!appendCoordinate(text, p.x - origin.x)) return false;
    text += terminator;
    return true;
}

// "PU" to the first start point, then "PD" through every end point. Start points after the first
// are not written, but a job holding a corrupt one is refused all the same.
bool appendPolyline(std::string& text, const line_list& lines, const point& origin) {
    if (lines.empty()) return true;
    text += "PU";
    if (!appendPair(text, lines.front().start, origin, ';')) return false;
    text += "PD";
    for (const line& l : lines) {
        if (!isPlottable(l.start, origin) || !appendPair(text, l.end, origin, ',')) return false;
    }
    text.back() = ';';
    return true;
}

bool appendPolylines(std::string& text, const line_list_list& lists, const point& origin) {
    for (const line_list& lines : lists) {
        if (!appendPolyline(text, lines, origin)) return false;
    }
    return true;
}

bool allFinite(const point_list& points) {
    for (const point& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    return true;
}

// Two coordinates side by side, "Y,X" order, in one vector register where the compiler has them.
// Each lane is rounded exactly as the scalar operation would be.
using xy = double __attribute__((vector_size(2 * sizeof(double))));

struct UnitPair {
    std::int32_t down;
    std::int32_t right;
};

// The first whole numbers outside the 32-bit range: trunc(w) fits exactly when w lies strictly
// between them, and NaN lies between nothing.
constexpr double kBelowSmallest = -2147483649.0;
constexpr double kAboveLargest = 2147483648.0;

// plotterCoordinate of both lengths at once: v / 72 * 25.4 * 40 + 0.5 in that order, then
// truncated. Inside the range the conversion to an integer truncates just as trunc does.
bool toUnitPair(xy measured, UnitPair& units) {
    const xy w = measured / xy{72, 72} * xy{25.4, 25.4} * xy{40, 40} + xy{0.5, 0.5};
    if (!(w[0] > kBelowSmallest && w[0] < kAboveLargest && w[1] > kBelowSmallest &&
          w[1] < kAboveLargest))
        return false;
    units = {static_cast<std::int32_t>(w[0]), static_cast<std::int32_t>(w[1])};
    return true;
}

// "Y,X" and the terminator.
constexpr std::size_t kMaxPairLength = 2 * kMaxNumberLength + 2;

char* writeUnitPair(char* out, const UnitPair& units, char terminator) {
    out = std::to_chars(out, out + kMaxNumberLength, units.down).ptr;
    *out++ = ',';
    out = std::to_chars(out, out + kMaxNumberLength, units.right).ptr;
    *out++ = terminator;
    return out;
}

// The first block is small, so that a small job takes little; later ones grow with the text up
// to the largest block.
constexpr std::size_t kFirstBlockSize = 4 * 1024;

}  // namespace

double toPlotterUnits(double points) {
    return points / 72 * 25.4 * 40;
}

std::optional<std::int32_t> roundPlotterUnits(double units) {
    const double rounded = std::trunc(units + 0.5);
    // Written so that NaN fails the test too.
    if (!(rounded >= kSmallestUnits && rounded <= kLargestUnits)) return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

std::optional<std::int32_t> plotterCoordinate(double points) {
    return roundPlotterUnits(toPlotterUnits(points));
}

std::optional<std::string> composeJobText(const std::string& jobName, const point_list& sortedMarks,
                                          const line_list_list& creaseFlipped,
                                          const line_list_list& cutFlipped) {
    if (sortedMarks.empty() || !allFinite(sortedMarks)) return std::nullopt;
    const point& first = sortedMarks.front();
    const point& last = sortedMarks.back();

    std::string text;
    text.reserve(expectedTextSize(creaseFlipped, cutFlipped));
    text += "MD0,0,";
    if (!appendPair(text, last, first, ',')) return std::nullopt;
    text += jobName.empty() ? "4;" : "5;";

    text += "IN;PA;SP1;";
    if (!appendPolylines(text, creaseFlipped, first)) return std::nullopt;
    text += "SP2;";
    if (!appendPolylines(text, cutFlipped, first)) return std::nullopt;
    text += "PU;!PG;";
    return text;
}

std::vector<std::string_view> JobText::pieces() const {
    std::vector<std::string_view> pieces;
    pieces.reserve(blocks_.size());
    for (const Block& block : blocks_) pieces.emplace_back(block.bytes.get(), block.used);
    return pieces;
}

std::string JobText::str() const {
    std::string text;
    text.reserve(size_);
    for (const Block& block : blocks_) text.append(block.bytes.get(), block.used);
    return text;
}

JobTextWriter::JobTextWriter(const std::string& jobName, const point_list& sortedMarks, double step,
                             double tolerance)
    : flattener_(step, tolerance) {
    if (sortedMarks.empty() || !allFinite(sortedMarks)) {
        refused_ = true;
        return;
    }
    origin_ = sortedMarks.front();
    const point& last = sortedMarks.back();
    UnitPair distance;
    if (!toUnitPair(xy{last.y - origin_.y, last.x - origin_.x}, distance)) {
        refused_ = true;
        return;
    }
    write("MD0,0,", 6);
    makeRoom(kMaxPairLength);
    cursor_ = writeUnitPair(cursor_, distance, ',');
    write(jobName.empty() ? "4;" : "5;", 2);
    write("IN;PA;SP1;", 10);
}

void JobTextWriter::addCreasePath(const bezier_list& path) {
    if (cutStarted_) throw std::logic_error("a crease path after the cut paths");
    addPath(path);
}

void JobTextWriter::addCutPath(const bezier_list& path) {
    if (!cutStarted_) {
        cutStarted_ = true;
        if (!refused_) write("SP2;", 4);
    }
    addPath(path);
}

std::optional<JobText> JobTextWriter::finish() {
    if (refused_) return std::nullopt;
    if (!cutStarted_) write("SP2;", 4);
    write("PU;!PG;", 7);
    closeBlock();
    refused_ = true;  // spent
    cursor_ = limit_ = nullptr;
    return std::move(text_);
}

// "PU" to the first start point, then "PD" through every end point.
void JobTextWriter::addPath(const bezier_list& path) {
    if (refused_ || path.empty() || !flattener_.acceptsStep()) return;
    line lines[CurveFlattener::kMaxLines];
    for (std::size_t i = 0; i < path.size(); ++i) {
        const int count = flattener_.flatten(path[i], lines, curveEvaluations_);
        // Within a curve every line starts where the one before it ended, so only each curve's
        // first start point needs a look of its own. Only the path's first one is written, but a
        // job holding a corrupt one is refused all the same.
        bool written = true;
        if (i == 0) {
            write("PU", 2);
            written = writePoint(lines[0].start, ';');
            write("PD", 2);
        } else {
            written = isWritable(lines[0].start);
        }
        for (int k = 0; written && k < count; ++k) written = writePoint(lines[k].end, ',');
        if (!written) {
            refuse();
            return;
        }
    }
    // The last end point's comma, just written into the current block.
    cursor_[-1] = ';';
}

bool JobTextWriter::writePoint(const point& p, char terminator) {
    UnitPair units;
    if (!toUnitPair(xy{-p.y, p.x} - xy{origin_.y, origin_.x}, units)) return false;
    makeRoom(kMaxPairLength);
    cursor_ = writeUnitPair(cursor_, units, terminator);
    return true;
}

bool JobTextWriter::isWritable(const point& p) const {
    UnitPair units;
    return toUnitPair(xy{-p.y, p.x} - xy{origin_.y, origin_.x}, units);
}

void JobTextWriter::write(const char* text, std::size_t length) {
    makeRoom(length);
    std::memcpy(cursor_, text, length);
    cursor_ += length;
}

void JobTextWriter::makeRoom(std::size_t length) {
    if (static_cast<std::size_t>(limit_ - cursor_) >= length) return;
    closeBlock();
    const std::size_t capacity = std::clamp(text_.size_, kFirstBlockSize, JobText::kBlockSize);
    JobText::Block& block = text_.blocks_.emplace_back();
    block.bytes.reset(new char[capacity]);
    cursor_ = block.bytes.get();
    limit_ = cursor_ + capacity;
}

void JobTextWriter::closeBlock() {
    if (text_.blocks_.empty()) return;
    JobText::Block& block = text_.blocks_.back();
    block.used = static_cast<std::size_t>(cursor_ - block.bytes.get());
    text_.size_ += block.used;
}

void JobTextWriter::refuse() {
    refused_ = true;
    text_ = JobText();
    cursor_ = limit_ = nullptr;
}

std::optional<JobText> composeJobTextFromPaths(const std::string& jobName,
                                               const point_list& sortedMarks,
                                               const bezier_list_list& creasePaths,
                                               const bezier_list_list& cutPaths, double step,
                                               double tolerance) {
    JobTextWriter writer(jobName, sortedMarks, step, tolerance);
    for (const bezier_list& path : creasePaths) writer.addCreasePath(path);
    for (const bezier_list& path : cutPaths) writer.addCutPath(path);
    return writer.finish();
}

}  // namespace tarnis
