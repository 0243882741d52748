// The job text of the dense sheet (10,000 closed paths of 8 curved segments each, on the cut
// layer), written two ways in one run:
//
//   Plain/DenseSheet    the plain algorithm kept as the baseline (core/job_text_reference.h): three
//                       curve evaluations per step, lists of lines, a mirrored and a shifted copy,
//                       then the text, a number formatter per coordinate
//   OnePass/DenseSheet  the one-pass writer the plug-in uses (composeJobTextFromPaths)
//
// After Google Benchmark's table it prints the figures the two are judged by: how much faster the
// one-pass writer is, the curve evaluations per bezier of each, and the peak heap of each, counted
// by the global allocator that this program replaces; then the peak heap of a sheet of one million
// segments.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry.h"
#include "job_text.h"
#include "job_text_reference.h"
#include "sheets.h"

// Every operator new of the program counts its bytes: the bytes live now, and the most that were.
// Plain counters: the program allocates on one thread only.
namespace heap {

std::size_t live = 0;
std::size_t peak = 0;

// Each block carries its size in front, so that a delete without one can subtract it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) noexcept {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) return nullptr;
    *static_cast<std::size_t*>(block) = size;
    live += size;
    peak = std::max(peak, live);
    return static_cast<char*>(block) + kHeader;
}

void* allocateOrThrow(std::size_t size) {
    void* p = allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void release(void* p) noexcept {
    if (p == nullptr) return;
    char* block = static_cast<char*>(p) - kHeader;
    live -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

// What make() returns, with the most bytes live at once while it ran and the bytes still live when
// it returned (those the result holds), both above the bytes live when it started.
template <typename Result>
struct Measured {
    Result result;
    std::size_t peak;
    std::size_t kept;
};

template <typename F>
auto measure(F&& make) {
    const std::size_t before = live;
    peak = before;
    auto result = make();
    const std::size_t kept = live - before;
    return Measured<decltype(result)>{std::move(result), peak - before, kept};
}

}  // namespace heap

void* operator new(std::size_t size) {
    return heap::allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return heap::allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return heap::allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return heap::allocate(size);
}
void operator delete(void* p) noexcept {
    heap::release(p);
}
void operator delete[](void* p) noexcept {
    heap::release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    heap::release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    heap::release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    heap::release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    heap::release(p);
}

namespace {

using namespace tarnis;

constexpr double kCurveStep = 0.025;
const double kTolerance = mmToPoints(0.025);
const char kJobName[] = "50000001";

const bezier_list_list& denseSheet() {
    static const bezier_list_list sheet = test::denseSheet();
    return sheet;
}

const point_list& denseSheetMarks() {
    static const point_list marks = sortMarkPoints(test::denseSheetMarks());
    return marks;
}

std::optional<std::string> plainJobText(const bezier_list_list& cut,
                                        reference::Counters& counters) {
    return reference::jobText(kJobName, denseSheetMarks(), {}, cut, kCurveStep, kTolerance,
                              counters);
}

// composeJobTextFromPaths, written out to read the evaluation count.
std::optional<JobText> onePassJobText(const bezier_list_list& cut, std::size_t& evaluations) {
    JobTextWriter writer(kJobName, denseSheetMarks(), kCurveStep, kTolerance);
    for (const bezier_list& path : cut) writer.addCutPath(path);
    evaluations = writer.curveEvaluations();
    return writer.finish();
}

void PlainDenseSheet(benchmark::State& state) {
    for (auto _ : state) {
        reference::Counters counters;
        std::optional<std::string> text = plainJobText(denseSheet(), counters);
        benchmark::DoNotOptimize(text);
    }
}

void OnePassDenseSheet(benchmark::State& state) {
    for (auto _ : state) {
        std::optional<JobText> text = composeJobTextFromPaths(kJobName, denseSheetMarks(), {},
                                                              denseSheet(), kCurveStep, kTolerance);
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK(PlainDenseSheet)->Name("Plain/DenseSheet")->Unit(benchmark::kMillisecond);
BENCHMARK(OnePassDenseSheet)->Name("OnePass/DenseSheet")->Unit(benchmark::kMillisecond);

// Keeps the CPU time per iteration of every benchmark: the median when there are repetitions,
// else the single run.
class TimeKeeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = milliseconds(run);
            else if (run.run_type == Run::RT_Iteration)
                singles_[name] = milliseconds(run);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::optional<double> milliseconds(const std::string& name) const {
        if (auto it = medians_.find(name); it != medians_.end()) return it->second;
        if (auto it = singles_.find(name); it != singles_.end()) return it->second;
        return std::nullopt;
    }

private:
    static double milliseconds(const Run& run) {
        return run.GetAdjustedCPUTime() *
               benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
               benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    std::map<std::string, double> medians_;
    std::map<std::string, double> singles_;
};

std::size_t countBeziers(const bezier_list_list& paths) {
    std::size_t count = 0;
    for (const bezier_list& path : paths) count += path.size();
    return count;
}

struct LineCounts {
    std::size_t total = 0;
    std::size_t mostInOnePolyline = 0;
};

LineCounts countLines(const bezier_list_list& paths) {
    LineCounts counts;
    for (const line_list& lines : flattenBezierLists(paths, kCurveStep, kTolerance)) {
        counts.total += lines.size();
        counts.mostInOnePolyline = std::max(counts.mostInOnePolyline, lines.size());
    }
    return counts;
}

double megabytes(std::size_t bytes) {
    return static_cast<double>(bytes) / 1e6;
}

double perBezier(std::size_t evaluations, std::size_t beziers) {
    return static_cast<double>(evaluations) / static_cast<double>(beziers);
}

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

void reportDenseSheet(const TimeKeeper& times) {
    const bezier_list_list& sheet = denseSheet();
    const std::size_t beziers = countBeziers(sheet);
    const LineCounts lines = countLines(sheet);

    reference::Counters plainCounters;
    const auto plain = heap::measure([&] { return plainJobText(sheet, plainCounters); });
    std::size_t onePassEvaluations = 0;
    const auto onePass = heap::measure([&] { return onePassJobText(sheet, onePassEvaluations); });
    const std::size_t textSize = onePass.result ? onePass.result->size() : 0;
    const bool same = plain.result && onePass.result && *plain.result == onePass.result->str();
    const std::size_t onePolyline = lines.mostInOnePolyline * sizeof(line);

    std::printf(
        "\nDense sheet: %zu paths, %zu curved segments, %zu lines, %zu bytes of job text%s\n",
        sheet.size(), beziers, lines.total, textSize,
        same ? ", the same from both" : " (THE TWO TEXTS DIFFER)");
    std::printf("  %-10s %14s %26s %30s\n", "", "time (CPU)", "curve evaluations/bezier",
                "peak heap during the job text");
    const std::optional<double> plainTime = times.milliseconds("Plain/DenseSheet");
    const std::optional<double> onePassTime = times.milliseconds("OnePass/DenseSheet");
    std::printf("  %-10s %11.1f ms %26.1f %24zu bytes\n", "plain", plainTime.value_or(0),
                perBezier(plainCounters.curveEvaluations, beziers), plain.peak);
    std::printf("  %-10s %11.1f ms %26.1f %24zu bytes\n", "one pass", onePassTime.value_or(0),
                perBezier(onePassEvaluations, beziers), onePass.peak);
    if (plainTime && onePassTime) {
        const double ratio = *plainTime / *onePassTime;
        std::printf(
            "  ratio: the one pass is %.2f times as fast as the plain algorithm "
            "(goal: at least 3, %s)\n",
            ratio, verdict(ratio >= 3));
    }
    std::printf(
        "  one-pass peak heap: %zu bytes, of which the finished text holds %zu (%zu bytes of "
        "text, %zu unused at the end of its last block and in its list of blocks)\n",
        onePass.peak, onePass.kept, textSize, onePass.kept - std::min(onePass.kept, textSize));
    std::printf(
        "  one polyline's lines: at most %zu lines = %zu bytes (goal: peak at most the text's "
        "own size plus one polyline's lines, %s)\n",
        lines.mostInOnePolyline, onePolyline, verdict(onePass.peak <= onePass.kept + onePolyline));
}

void reportMillionSegments() {
    const auto sheet = heap::measure([] { return test::millionSegmentSheet(); });
    const std::size_t beziers = countBeziers(sheet.result);

    std::size_t evaluations = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto onePass = heap::measure([&] { return onePassJobText(sheet.result, evaluations); });
    const std::chrono::duration<double, std::milli> onePassTime =
        std::chrono::steady_clock::now() - start;
    const std::size_t textSize = onePass.result ? onePass.result->size() : 0;
    reference::Counters counters;
    const std::size_t plainPeak =
        heap::measure([&] { return plainJobText(sheet.result, counters); }).peak;

    std::printf(
        "\nMillion segments: %zu paths, %zu curved segments, %zu bytes of job text; the "
        "sheet itself %.1f MB\n",
        sheet.result.size(), beziers, textSize, megabytes(sheet.kept));
    std::printf(
        "  one pass: %.0f ms once, peak heap %.1f MB during the job text, %.1f MB with the "
        "sheet (goal: under 150 MB, %s)\n",
        onePassTime.count(), megabytes(onePass.peak), megabytes(sheet.kept + onePass.peak),
        verdict(sheet.kept + onePass.peak < 150'000'000));
    std::printf("  plain:    peak heap %.1f MB during the job text, %.1f MB with the sheet\n",
                megabytes(plainPeak), megabytes(sheet.kept + plainPeak));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TimeKeeper times;
    benchmark::RunSpecifiedBenchmarks(&times);
    reportDenseSheet(times);
    reportMillionSegments();
    benchmark::Shutdown();
    return 0;
}
