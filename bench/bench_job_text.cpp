// A dense sheet: 10,000 closed paths of 8 curved segments each, on the cut layer.
//
//   JobText          flattening, mirroring and composing the job text: the export's pure work
//   Flatten          flattening alone
//   Compose          the text alone, from lines flattened beforehand
//   BezierPointFloor only the bezierPoint evaluations the flattening cannot do without (the start,
//                    then a chord midpoint and a chord end per parameter step), nothing else
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "geometry.h"
#include "job_text.h"

namespace {

using namespace tarnis;

constexpr int kColumns = 100;
constexpr int kRows = 100;
constexpr int kSegmentsPerPath = 8;
constexpr double kCellSize = 30;  // points
constexpr double kCurveStep = 0.025;
const double kTolerance = mmToPoints(0.025);

// A closed, slightly irregular round shape of eight 45-degree arcs, its radius varying per path so
// that not every path flattens alike.
bezier_list roundShape(point centre, double radius, double wobble) {
    const double pi = std::acos(-1.0);
    const double arc = 2 * pi / kSegmentsPerPath;
    const double handle = 4.0 / 3 * std::tan(arc / 4);  // control distance per unit radius
    auto radiusAt = [&](int i) { return radius * (1 + wobble * ((i % 3) - 1)); };
    auto anchor = [&](int i) {
        const double a = arc * i;
        return point{centre.x + radiusAt(i) * std::cos(a), centre.y + radiusAt(i) * std::sin(a)};
    };
    bezier_list path;
    for (int i = 0; i < kSegmentsPerPath; ++i) {
        const int j = (i + 1) % kSegmentsPerPath;
        const point from = anchor(i), to = anchor(j);
        const double a0 = arc * i, a1 = arc * (i + 1);
        const double h0 = handle * radiusAt(i), h1 = handle * radiusAt(j);
        path.push_back({from,
                        {from.x - h0 * std::sin(a0), from.y + h0 * std::cos(a0)},
                        {to.x + h1 * std::sin(a1), to.y - h1 * std::cos(a1)},
                        to});
    }
    return path;
}

bezier_list_list denseSheet() {
    bezier_list_list paths;
    paths.reserve(kColumns * kRows);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const point centre{(column + 0.5) * kCellSize, -(row + 0.5) * kCellSize};
            const double radius = 6 + (row * 7 + column * 3) % 8;
            paths.push_back(roundShape(centre, radius, 0.04 * ((row + column) % 4)));
        }
    }
    return paths;
}

const point_list kMarks = {{25.5, 25.5}, {2974.5, 25.5}, {25.5, 2974.5}, {2974.5, 2974.5}};

std::size_t countBeziers(const bezier_list_list& paths) {
    std::size_t count = 0;
    for (const bezier_list& path : paths) count += path.size();
    return count;
}

std::size_t countLines(const line_list_list& lists) {
    std::size_t count = 0;
    for (const line_list& lines : lists) count += lines.size();
    return count;
}

void reportBeziers(benchmark::State& state, std::size_t beziers) {
    state.counters["beziers/s"] = benchmark::Counter(static_cast<double>(beziers),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void JobText(benchmark::State& state) {
    const bezier_list_list sheet = denseSheet();
    std::size_t textSize = 0;
    for (auto _ : state) {
        const std::optional<std::string> text =
            composeJobText("50000001", kMarks, {},
                           flipLineLists(flattenBezierLists(sheet, kCurveStep, kTolerance)));
        textSize = text ? text->size() : 0;
        benchmark::DoNotOptimize(text);
    }
    reportBeziers(state, countBeziers(sheet));
    state.counters["lines"] =
        static_cast<double>(countLines(flattenBezierLists(sheet, kCurveStep, kTolerance)));
    state.counters["text bytes"] = static_cast<double>(textSize);
}

void Flatten(benchmark::State& state) {
    const bezier_list_list sheet = denseSheet();
    for (auto _ : state) {
        line_list_list lists = flattenBezierLists(sheet, kCurveStep, kTolerance);
        benchmark::DoNotOptimize(lists);
    }
    reportBeziers(state, countBeziers(sheet));
}

void Compose(benchmark::State& state) {
    const bezier_list_list sheet = denseSheet();
    const line_list_list lines = flipLineLists(flattenBezierLists(sheet, kCurveStep, kTolerance));
    for (auto _ : state) {
        std::optional<std::string> text = composeJobText("50000001", kMarks, {}, lines);
        benchmark::DoNotOptimize(text);
    }
    reportBeziers(state, countBeziers(sheet));
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(countLines(lines)),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void BezierPointFloor(benchmark::State& state) {
    const bezier_list_list sheet = denseSheet();
    for (auto _ : state) {
        for (const bezier_list& path : sheet) {
            for (const bezier& curve : path) {
                benchmark::DoNotOptimize(bezierPoint(curve, 0));
                for (double t = 0; t < 1; t += kCurveStep) {
                    benchmark::DoNotOptimize(bezierPoint(curve, t + kCurveStep / 2));
                    benchmark::DoNotOptimize(bezierPoint(curve, std::min(t + kCurveStep, 1.0)));
                }
            }
        }
    }
    reportBeziers(state, countBeziers(sheet));
}

}  // namespace

BENCHMARK(JobText)->Unit(benchmark::kMillisecond);
BENCHMARK(Flatten)->Unit(benchmark::kMillisecond);
BENCHMARK(Compose)->Unit(benchmark::kMillisecond);
BENCHMARK(BezierPointFloor)->Unit(benchmark::kMillisecond);
