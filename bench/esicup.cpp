// The nesting field's yardstick: the 13 ESICUP irregular strip-packing instances placed as
// `tarnis impose` places them on a roll 500 mm wide between its marks, each scaled so that its
// strip width is those 500 mm, with gap, offset and margin 0 and the instance's turns. Prints each
// density (the items' area / (500 mm x the length used below the top marks' centres)) against the
// best published one, and the time. A timed command, not a test:
//   build/bench/bench_esicup [--effort N] [--seed N] [--threads N] [--only NAME] [FOLDER]
//   build/bench/bench_esicup --curve NAME N1 N2 ...   (density at several efforts)
// The instances are read at run time from FOLDER, by default ../shared/esicup beside the source
// tree; they are never copied into it.
//
// Measured through the core (outline::placeCopies) on the same sheet area as impose computes for a
// "518mm x 10m" roll at --margin 0: the polygons are the designs' cut lines as they are.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "outline/placement.h"
#include "outline/sheet_zones.h"

namespace {

using namespace tarnis;
using namespace tarnis::outline;

const double mm = mmToPoints(1);
const double kStripWidth = 500 * mm;

// The best densities published (Gardeyn, Vanden Berghe, Wauters 2025, Table 3), and the issue's
// record of the greedy pass before the improvement phase.
struct Known {
    const char* name;
    const char* file;
    double best;
};
const Known kInstances[] = {
    {"albano", "albano", 89.821},     {"blaz", "blaz1", 86.224},
    {"dagli", "dagli", 90.172},       {"fu", "fu", 92.396},
    {"jakobs1", "jakobs1", 89.247},   {"jakobs2", "jakobs2", 87.717},
    {"mao", "mao", 86.867},           {"marques", "marques", 92.015},
    {"shapes0", "shapes0", 69.978},   {"shapes1", "shapes1", 76.719},
    {"shirts", "shirts", 90.920},     {"swim", "swim", 79.826},
    {"trousers", "trousers", 92.615},
};

struct Instance {
    std::vector<design_outline> designs;
    int turns = 1;
    double itemArea = 0;  // points squared, scaled
};

// The instance's items scaled so that its strip width is kStripWidth; turns from the
// orientations its items allow (all items of an instance allow the same).
// y turned up: the instances' y axis points up the page, as an SVG of them shows it.
Instance readInstance(const std::string& path, bool mirrored) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    const nlohmann::json j = nlohmann::json::parse(in);
    const double scale = kStripWidth / j.at("strip_height").get<double>();
    Instance instance;
    for (const nlohmann::json& item : j.at("items")) {
        Ring ring;
        for (const nlohmann::json& p : item.at("shape").at("data"))
            ring.push_back({p.at(0).get<double>() * scale,
                            (mirrored ? -1 : 1) * p.at(1).get<double>() * scale});
        if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
            ring.pop_back();
        const int demand = item.at("demand").get<int>();
        instance.itemArea += coveredArea({ring}) * demand;
        instance.designs.push_back({{ring}, demand});
        instance.turns = static_cast<int>(item.at("allowed_orientations").size());
    }
    return instance;
}

sheet_area rollArea() {
    const usable_area u = usableArea(SheetSettings{}, {518 * mm, 10000 * mm}, 0);
    return {u.bounds, u.keepOut};
}

struct Run {
    double density = 0;
    double seconds = 0;
    double cpu = 0;
};

double cpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

Run place(const Instance& instance, const placement_settings& base) {
    placement_settings settings = base;
    settings.gap = 0;
    settings.turns = instance.turns;
    const sheet_area area = rollArea();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    const placement placed = placeCopies(instance.designs, area, settings);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuStart;
    if (placed.sheets != 1) return {0, took, cpu};
    const double length = placed.lastSheetExtent - area.bounds.top;
    return {instance.itemArea / (area.bounds.width() * length), took, cpu};
}

std::string folderOf(int argc, char** argv, int first) {
    for (int i = first; i < argc; ++i)
        if (argv[i][0] != '-') return argv[i];
    return TARNIS_ESICUP_FOLDER;
}

bool exists(const std::string& path) {
    return static_cast<bool>(std::ifstream(path));
}

// Density at several efforts for one instance: the curve of density against work and time.
int curve(const std::string& folder, const char* name, const std::vector<std::uint64_t>& efforts,
          const placement_settings& base, bool mirrored) {
    for (const Known& k : kInstances) {
        if (std::strcmp(k.name, name) != 0) continue;
        const Instance instance = readInstance(folder + "/" + k.file + ".json", mirrored);
        std::printf("%-9s %12s %8s %7s %8s %8s\n", "instance", "effort", "density", "of best",
                    "time", "CPU");
        for (std::uint64_t effort : efforts) {
            placement_settings settings = base;
            settings.effort = effort;
            const Run r = place(instance, settings);
            std::printf("%-9s %12llu %7.2f%% %7.3f %7.1fs %7.1fs\n", k.name,
                        static_cast<unsigned long long>(effort), 100 * r.density,
                        100 * r.density / k.best, r.seconds, r.cpu);
            std::fflush(stdout);
        }
        return 0;
    }
    std::fprintf(stderr, "no instance %s\n", name);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    placement_settings settings;
    settings.effort = placement_settings::kDefaultEffort;  // impose's
    const char* only = nullptr;
    const char* curveOf = nullptr;
    bool uprightHalves = false;
    bool mirrored = true;
    std::vector<std::uint64_t> efforts;
    std::vector<char*> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--effort" && hasValue)
            settings.effort = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--seed" && hasValue)
            settings.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--threads" && hasValue)
            settings.threads = std::atoi(argv[++i]);
        else if (a == "--upright-halves")
            uprightHalves = true;
        else if (a == "--y-down")
            mirrored = false;
        else if (a == "--only" && hasValue)
            only = argv[++i];
        else if (a == "--curve" && hasValue) {
            curveOf = argv[++i];
            while (i + 1 < argc && std::isdigit(static_cast<unsigned char>(argv[i + 1][0])))
                efforts.push_back(std::strtoull(argv[++i], nullptr, 10));
        } else
            rest.push_back(argv[i]);
    }
    rest.insert(rest.begin(), argv[0]);
    const std::string folder = folderOf(static_cast<int>(rest.size()), rest.data(), 1);
    if (!exists(folder + "/albano.json")) {
        std::fprintf(stderr,
                     "bench_esicup: the ESICUP instances are not in %s (they are read from there "
                     "at run time, never copied into the tree); give their folder\n",
                     folder.c_str());
        return 2;
    }
    if (curveOf) return curve(folder, curveOf, efforts, settings, mirrored);

    std::printf("ESICUP on a roll 500 mm wide, gap 0, effort %llu, seed %llu, %d thread(s)\n",
                static_cast<unsigned long long>(settings.effort),
                static_cast<unsigned long long>(settings.seed), settings.threads);
    std::printf("%-9s %5s %6s %8s %8s %7s %8s %8s\n", "instance", "turns", "copies", "density",
                "best", "of best", "time", "CPU");
    std::vector<double> ratios;
    double total = 0;
    for (const Known& k : kInstances) {
        if (only && std::strcmp(only, k.name) != 0) continue;
        Instance instance = readInstance(folder + "/" + k.file + ".json", mirrored);
        if (uprightHalves && instance.turns == 2) instance.turns = 1;
        int copies = 0;
        for (const design_outline& d : instance.designs) copies += d.copies;
        const Run r = place(instance, settings);
        const double ratio = 100 * r.density / k.best;
        ratios.push_back(ratio);
        total += r.seconds;
        std::printf("%-9s %5d %6d %7.2f%% %7.2f%% %7.3f %7.1fs %7.1fs\n", k.name, instance.turns,
                    copies, 100 * r.density, k.best, ratio, r.seconds, r.cpu);
        std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    if (!ratios.empty())
        std::printf("median %.3f of the best, least %.3f, %.1f s in all\n",
                    ratios[ratios.size() / 2], ratios.front(), total);
    return 0;
}
