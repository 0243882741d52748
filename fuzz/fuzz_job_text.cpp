// libFuzzer target: random sheets through flattening, mark sorting and the job text, the one-pass
// writer checked byte for byte against the plain algorithm and the line-list composition.
//
// Input layout (reads past the end give zero bytes):
//   byte        mark count (mod 6), bit 7: the job has a name
//   byte        step: below 192 the plug-in's step; below 224 another accepted step; else any
//   double byte        tolerance: below 192 the plug-in's tolerance; else any double marks two
//   coordinates each crease, cut each: byte path count (mod 4); per path: byte segment count (mod
//   6); per segment:
//               byte shape (bit 0: starts where the previous segment ended, bit 1: control points
//               on the anchors), then the points it does not share
// A coordinate is a tag byte and its payload: tag below 0xF0: a 16-bit integer / 8 (about +-4096
// points, the size of real sheets); below 0xF8: the 8 bytes of any double; else a special value
// (NaN, infinities, huge, tiny).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "geometry.h"
#include "job_text.h"
#include "job_text_reference.h"

namespace {

using namespace tarnis;

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    double coordinate() {
        const std::uint8_t tag = byte();
        if (tag < 0xF0) {
            const auto raw =
                static_cast<std::int16_t>(static_cast<std::uint16_t>(byte() << 8 | byte()));
            return raw / 8.0;
        }
        if (tag < 0xF8) {
            std::uint8_t bytes[sizeof(double)];
            for (std::uint8_t& b : bytes) b = byte();
            double value;
            std::memcpy(&value, bytes, sizeof value);
            return value;
        }
        constexpr double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::max(),
                                       -1e300,
                                       std::numeric_limits<double>::denorm_min(),
                                       1.6e8,  // just beyond 32-bit plotter units
                                       -0.0};
        return specials[tag - 0xF8];
    }

    point nextPoint() {
        const double x = coordinate();
        return {x, coordinate()};
    }

    bezier nextSegment(const point& previousEnd) {
        const std::uint8_t shape = byte();
        bezier b;
        b.p0 = (shape & 1) ? previousEnd : nextPoint();
        if (shape & 2) {
            b.p3 = nextPoint();
            b.p1 = b.p0;
            b.p2 = b.p3;
        } else {
            b.p1 = nextPoint();
            b.p2 = nextPoint();
            b.p3 = nextPoint();
        }
        return b;
    }

    bezier_list_list nextPaths() {
        bezier_list_list paths(byte() % 4);
        for (bezier_list& path : paths) {
            const int count = byte() % 6;
            point end;
            for (int i = 0; i < count; ++i) end = path.emplace_back(nextSegment(end)).p3;
        }
        return paths;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

bool isFinite(const point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool isFinite(const bezier& b) {
    return isFinite(b.p0) && isFinite(b.p1) && isFinite(b.p2) && isFinite(b.p3);
}

// Bit for bit, so that NaN equals the same NaN: lines are copied from one another, never
// recomputed.
bool identical(const point& a, const point& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool isAcceptedStep(double step) {
    return step >= kMinCurveStep && step <= kMaxCurveStep;
}

// The same double bit for bit, or both NaN: which NaN an operation on NaNs gives depends on the
// order in which the compiler put its operands, and a NaN is never written anyway.
bool sameValue(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

bool samePoint(const point& a, const point& b) {
    return sameValue(a.x, b.x) && sameValue(a.y, b.y);
}

bool sameLines(const line_list& a, const line_list& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!samePoint(a[i].start, b[i].start) || !samePoint(a[i].end, b[i].end)) return false;
    }
    return true;
}

void checkFlattening(const bezier& curve, double step, double tolerance) {
    const line_list lines = flattenBezier(curve, step, tolerance);
    reference::Counters counters;
    FUZZ_CHECK(sameLines(lines, reference::flattenBezier(curve, step, tolerance, counters)));
    if (!isAcceptedStep(step)) {
        FUZZ_CHECK(lines.empty());
        return;
    }
    FUZZ_CHECK(!lines.empty());
    FUZZ_CHECK(static_cast<double>(lines.size()) <= 1 / step + 2);
    for (std::size_t i = 1; i < lines.size(); ++i)
        FUZZ_CHECK(identical(lines[i - 1].end, lines[i].start));

    if (curve.p0.x == curve.p1.x && curve.p0.y == curve.p1.y && curve.p2.x == curve.p3.x &&
        curve.p2.y == curve.p3.y) {
        FUZZ_CHECK(lines.size() == 1);
        FUZZ_CHECK(identical(lines[0].start, curve.p0) && identical(lines[0].end, curve.p3));
    } else {
        // Evaluated apart from bezierPoint, with the same operations.
        FUZZ_CHECK(samePoint(lines.front().start, bezierPoint(curve, 0)));
        FUZZ_CHECK(samePoint(lines.back().end, bezierPoint(curve, 1)));
    }
    // A corrupt curve can never come out as clean lines.
    if (!isFinite(curve)) {
        bool anyNonFinite = false;
        for (const line& l : lines) anyNonFinite |= !isFinite(l.start) || !isFinite(l.end);
        FUZZ_CHECK(anyNonFinite);
    }
}

void checkListsFlattening(const bezier_list_list& paths, const line_list_list& lists, double step,
                          double tolerance) {
    FUZZ_CHECK(lists.size() == paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::size_t next = 0;
        for (const bezier& curve : paths[i]) {
            for (const line& l : flattenBezier(curve, step, tolerance)) {
                FUZZ_CHECK(next < lists[i].size());
                FUZZ_CHECK(identical(lists[i][next].start, l.start) &&
                           identical(lists[i][next].end, l.end));
                ++next;
            }
        }
        FUZZ_CHECK(next == lists[i].size());
    }
}

// Rows top first, each by x, a row being the marks within one plotter unit in y of its highest:
// of two neighbours, the second is lower, or it lies right of the first in the same row.
void checkMarkOrder(const point_list& marks, const point_list& sorted) {
    FUZZ_CHECK(sorted.size() == marks.size());
    if (!markRectangleFault(marks)) {
        // A job's marks: top-left, top-right, bottom-left, bottom-right, each mark left of the one
        // beside it and above the one below it, as read in any order.
        FUZZ_CHECK(sorted[0].x < sorted[1].x && sorted[2].x < sorted[3].x);
        FUZZ_CHECK(sorted[0].y < sorted[2].y && sorted[1].y < sorted[3].y);
        FUZZ_CHECK(!markRectangleFault(sorted));
        point_list reversed(marks.rbegin(), marks.rend());
        const point_list again = sortMarkPoints(reversed);
        for (std::size_t i = 0; i < sorted.size(); ++i)
            FUZZ_CHECK(again[i].x == sorted[i].x && again[i].y == sorted[i].y);
        return;
    }
    const double rowTolerance = mmToPoints(0.025);
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const point& a = sorted[i - 1];
        const point& b = sorted[i];
        if (isFinite(a) && isFinite(b))
            FUZZ_CHECK(b.y >= a.y || (a.y - b.y < rowTolerance && a.x <= b.x));
    }
}

// Finite and small enough that no difference of two of them can leave the plotter's range.
bool isComfortablyPlottable(const point& p) {
    return std::abs(p.x) < 1e7 && std::abs(p.y) < 1e7;
}

struct GeometrySummary {
    bool anyNonFinite = false;
    bool allComfortable = true;
    std::size_t polylines = 0;  // non-empty ones
    std::size_t lines = 0;
};

void summarize(GeometrySummary& summary, const point& p) {
    summary.anyNonFinite |= !isFinite(p);
    summary.allComfortable &= isComfortablyPlottable(p);
}

void summarize(GeometrySummary& summary, const line_list_list& lists) {
    for (const line_list& lines : lists) {
        summary.polylines += !lines.empty();
        summary.lines += lines.size();
        for (const line& l : lines) {
            summarize(summary, l.start);
            summarize(summary, l.end);
        }
    }
}

std::size_t countOf(const std::string& text, const char* piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// Every number is -?(0|[1-9][0-9]*) and never "-0".
void checkNumbers(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '-' && (text[i] < '0' || text[i] > '9')) {
            ++i;
            continue;
        }
        const bool negative = text[i] == '-';
        const std::size_t digits = i + negative;
        std::size_t end = digits;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        FUZZ_CHECK(end > digits && end - digits <= 10);
        FUZZ_CHECK(text[digits] != '0' || (end - digits == 1 && !negative));
        i = end;
    }
}

void checkJobText(const std::optional<std::string>& text, const std::string& jobName,
                  const point_list& marks, const line_list_list& crease,
                  const line_list_list& cut) {
    GeometrySummary summary;
    for (const point& m : marks) summarize(summary, m);
    summarize(summary, crease);
    summarize(summary, cut);

    if (marks.empty() || summary.anyNonFinite) {
        FUZZ_CHECK(!text);
        return;
    }
    if (summary.allComfortable) FUZZ_CHECK(text);
    if (!text) return;

    FUZZ_CHECK(text->find_first_not_of("0123456789-,;!ABCDEFGHIJKLMNOPQRSTUVWXYZ") ==
               std::string::npos);
    FUZZ_CHECK(text->rfind("MD0,0,", 0) == 0);
    const std::size_t markRecordEnd = text->find(';') + 1;
    FUZZ_CHECK(text->compare(markRecordEnd - 2, 2, jobName.empty() ? "4;" : "5;") == 0);
    FUZZ_CHECK(text->compare(markRecordEnd, 10, "IN;PA;SP1;") == 0);
    FUZZ_CHECK(text->size() >= 7 && text->compare(text->size() - 7, 7, "PU;!PG;") == 0);
    FUZZ_CHECK(countOf(*text, "SP2;") == 1);
    FUZZ_CHECK(countOf(*text, "PU") == summary.polylines + 1);
    FUZZ_CHECK(countOf(*text, "PD") == summary.polylines);
    // Four commas in the mark record; a polyline of n lines has one in its "PU" pair and 2n - 1 in
    // its pen-down run.
    FUZZ_CHECK(countOf(*text, ",") == 4 + 2 * summary.lines);
    checkNumbers(*text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t header = input.byte();
    const std::string jobName = (header & 0x80) ? "50000001" : "";

    const std::uint8_t stepChoice = input.byte();
    double step = 0.025;
    if (stepChoice >= 224) {
        step = input.coordinate();
    } else if (stepChoice >= 192) {
        step = kMinCurveStep + (stepChoice - 192) * (kMaxCurveStep - kMinCurveStep) / 31;
    }
    const double tolerance = input.byte() >= 192 ? input.coordinate() : mmToPoints(0.025);

    point_list marks((header & 0x7F) % 6);
    for (point& m : marks) m = input.nextPoint();
    const bezier_list_list creasePaths = input.nextPaths();
    const bezier_list_list cutPaths = input.nextPaths();

    for (const bezier_list_list* paths : {&creasePaths, &cutPaths}) {
        for (const bezier_list& path : *paths) {
            for (const bezier& curve : path) checkFlattening(curve, step, tolerance);
        }
    }
    const line_list_list crease = flattenBezierLists(creasePaths, step, tolerance);
    const line_list_list cut = flattenBezierLists(cutPaths, step, tolerance);
    checkListsFlattening(creasePaths, crease, step, tolerance);
    checkListsFlattening(cutPaths, cut, step, tolerance);

    const point_list sorted = sortMarkPoints(marks);
    checkMarkOrder(marks, sorted);

    const line_list_list creaseFlipped = flipLineLists(crease);
    const line_list_list cutFlipped = flipLineLists(cut);
    const std::optional<std::string> text =
        composeJobText(jobName, sorted, creaseFlipped, cutFlipped);
    checkJobText(text, jobName, sorted, creaseFlipped, cutFlipped);

    // The same bytes, or the same refusal, three ways.
    reference::Counters counters;
    const std::optional<std::string> plain =
        reference::jobText(jobName, sorted, creasePaths, cutPaths, step, tolerance, counters);
    const std::optional<JobText> onePass =
        composeJobTextFromPaths(jobName, sorted, creasePaths, cutPaths, step, tolerance);
    FUZZ_CHECK(text == plain);
    FUZZ_CHECK(onePass.has_value() == text.has_value());
    if (onePass) FUZZ_CHECK(onePass->str() == *text);
    return 0;
}
