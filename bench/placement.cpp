// Placement by outline against a grid of bounding boxes, on the design sets stickers are made of:
// sheets (or roll length) used by each, and the time the placement takes. A timed command, not a
// test; scripts/bench.sh's optimised build, run as
//   build-bench/bench/bench_placement [quick|first|any] [--effort=N]
// and measured for memory with /usr/bin/time -v.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "outline/coverage_tracing.h"
#include "outline/cut_lines.h"
#include "outline/grid_placement.h"
#include "outline/placement.h"
#include "outline/sheet_zones.h"
#include "outline_shapes.h"

namespace {

using namespace tarnis;
using namespace tarnis::outline;
using namespace tarnis::outline::shapes;

const double mm = mmToPoints(1);

// A design's cut line as the contour makes it from the artwork it covers.
Rings cutLine(const Rings& coverage) {
    return cutLinesFromCoverage(coverage, CutLineSettings{});
}

Rings moved(Ring ring, double dx, double dy) {
    for (point& p : ring) p = {p.x + dx, p.y + dy};
    return {ring};
}

// A logo with a transparent background, 50 x 34 mm at 0.2 mm a pixel: a disc, a swoosh
// below it reaching out to the right, soft edges, traced as the contour traces a PNG's alpha.
Rings pngLogo() {
    const int w = 250, h = 170;
    const double px = 0.2 * mm;
    CoverageTracer tracer({w, px, {0, 0}}, 0.05 * mm);
    std::vector<unsigned char> row(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = x - 80.0, dy = y - 70.0;
            const double disc = 60 - std::hypot(dx, dy);
            // The swoosh: a band between two arcs.
            const double sx = x - 120.0, sy = y - 20.0;
            const double r = std::hypot(sx, sy);
            const double band = std::min(r - 120, 145 - r);
            const double inside = std::max(disc, (y > 100 && x > 60) ? band : -1e9);
            const double alpha = std::clamp(0.5 + inside / 2, 0.0, 1.0);
            row[static_cast<std::size_t>(x)] = static_cast<unsigned char>(alpha * 255);
        }
        tracer.addRow(row.data());
    }
    return cutLine(tracer.finish());
}

// "TARNIS" set in 14 mm capitals: six letter-shaped blocks whose cut lines merge into one.
Rings textLine() {
    Rings letters;
    const double cap = 14 * mm, stroke = 2.4 * mm;
    double x = 0;
    auto bar = [&letters](double l, double t, double r, double b) {
        letters.push_back(rectangle(l, t, r, b));
    };
    // T
    bar(x, 0, x + 10 * mm, stroke);
    bar(x + 3.8 * mm, 0, x + 3.8 * mm + stroke, cap);
    x += 11.5 * mm;
    // A as a triangle with its counter left in (the cut line fills it anyway)
    letters.push_back({{x, cap}, {x + 5.5 * mm, 0}, {x + 11 * mm, cap}});
    x += 12.5 * mm;
    // R
    bar(x, 0, x + stroke, cap);
    letters.push_back(moved(circle(3.6 * mm, 32), x + 5 * mm, 3.6 * mm)[0]);
    letters.push_back(
        {{x + 3 * mm, 7 * mm}, {x + 5.5 * mm, 7 * mm}, {x + 9.5 * mm, cap}, {x + 7 * mm, cap}});
    x += 11 * mm;
    // N
    bar(x, 0, x + stroke, cap);
    bar(x + 8 * mm, 0, x + 8 * mm + stroke, cap);
    letters.push_back({{x, 0}, {x + 2.8 * mm, 0}, {x + 10.4 * mm, cap}, {x + 7.6 * mm, cap}});
    x += 12 * mm;
    // I
    bar(x, 0, x + stroke, cap);
    x += 4 * mm;
    // S as two arcs' boxes
    letters.push_back(moved(circle(3.5 * mm, 32), x + 4 * mm, 3.5 * mm)[0]);
    letters.push_back(moved(circle(3.5 * mm, 32), x + 4 * mm, cap - 3.5 * mm)[0]);
    return cutLine(letters);
}

struct DesignSet {
    const char* name;
    std::vector<design_outline> designs;
};

DesignSet irregular(int copies) {
    return {"irregular (star, heart, L, triangle, PNG logo, text)",
            {{cutLine({star(22 * mm, 9 * mm, 5)}), copies},
             {cutLine({heart(45 * mm)}), copies},
             {cutLine({ell(50 * mm, 16 * mm)}), copies},
             {cutLine({triangle(48 * mm)}), copies},
             {pngLogo(), copies},
             {textLine(), copies}}};
}

DesignSet regular(int copies) {
    return {"rectangles and circles",
            {{cutLine({rectangle(0, 0, 60 * mm, 40 * mm)}), copies},
             {cutLine({circle(18 * mm)}), copies},
             {cutLine({rectangle(0, 0, 85 * mm, 55 * mm)}), copies},
             {cutLine({circle(30 * mm)}), copies}}};
}

sheet_area areaOf(double widthMm, double heightMm) {
    const usable_area u = usableArea(SheetSettings{}, {widthMm * mm, heightMm * mm}, 5 * mm);
    return {u.bounds, u.keepOut};
}

int totalCopies(const DesignSet& set) {
    int n = 0;
    for (const design_outline& d : set.designs) n += d.copies;
    return n;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The improvement's effort, from "--effort=N" on the command line (the default otherwise).
std::uint64_t effort = placement_settings::kDefaultEffort;

void compare(const DesignSet& set, const char* sheetName, const sheet_area& area, bool roll,
             int turns = 4) {
    placement_settings settings;
    settings.turns = turns;
    settings.effort = effort;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    const placement nested = placeCopies(set.designs, area, settings);
    const double took = seconds(start);
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const placement grid = placeOnGrid(set.designs, area, settings);
    if (roll) {
        const double a = nested.lastSheetExtent / mm, b = grid.lastSheetExtent / mm;
        std::printf(
            "%-52s %-18s %5d copies: %8.0f mm of roll, grid %8.0f mm (%+5.1f %%)%s  %6.2f s (CPU "
            "%.2f s)\n",
            set.name, sheetName, totalCopies(set), a, b, 100 * (a - b) / b,
            nested.grid ? " [grid]" : "", took, cpu);
    } else {
        std::printf(
            "%-52s %-18s %5d copies: %4d sheets, grid %4d (%+5.1f %%)%s  %6.2f s (CPU %.2f s)\n",
            set.name, sheetName, totalCopies(set), nested.sheets, grid.sheets,
            100.0 * (nested.sheets - grid.sheets) / grid.sheets, nested.grid ? " [grid]" : "", took,
            cpu);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strncmp(argv[argc - 1], "--effort=", 9) == 0) {
        effort = std::strtoull(argv[argc - 1] + 9, nullptr, 10);
        --argc;
    }
    const bool quick = argc > 1 && std::strcmp(argv[1], "quick") == 0;
    const sheet_area a3 = areaOf(297, 420), sra3 = areaOf(320, 450);
    const sheet_area roll = areaOf(1370, 50000);
    compare(irregular(10), "A3", a3, false);
    if (argc > 1 && std::strcmp(argv[1], "first") == 0) return 0;
    if (argc > 1 && std::strcmp(argv[1], "any") == 0) {
        // Free turns, in steps of 15 degrees.
        DesignSet set = irregular(10);
        set.name = "irregular, any turn";
        compare(set, "A3", a3, false, 24);
        set = irregular(40);
        set.name = "irregular, any turn";
        compare(set, "SRA3", sra3, false, 24);
        return 0;
    }
    compare(irregular(40), "SRA3", sra3, false);
    compare(regular(15), "A3", a3, false);
    compare(regular(50), "SRA3", sra3, false);
    // 500 copies of 5 designs.
    DesignSet five = irregular(100);
    five.designs.pop_back();
    five.name = "irregular, five designs";
    compare(five, "SRA3", sra3, false);
    if (quick) return 0;
    compare(irregular(60), "roll 1370 mm", roll, true);
    DesignSet many = irregular(1000);
    many.designs.pop_back();
    many.name = "irregular, five designs";
    compare(many, "roll 1370 mm", roll, true);
    return 0;
}
