// Checks of an end-to-end run's outputs, from outside the plug-in:
//   sheet_check job-text document.json
//       prints the job text derived from the saved document on its own: the mark layer's
//       circles, the tool layers' paths and the QR layer's title, read from the JSON;
//   sheet_check marks page.pgm dpi width height
//       fails unless the rendered page (binary PGM) is dark at the four mark centres, 9 mm in from
//       the corners of a width x height point page, and light 3.5 mm further toward each corner.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/geometry.h"
#include "core/job_text.h"

namespace {

using nlohmann::json;
using tarnis::bezier;
using tarnis::bezier_list;
using tarnis::bezier_list_list;
using tarnis::point;

const std::string kCrease = "\xE5\x8E\x8B\xE7\x97\x95\xE5\xB1\x82";  // 压痕层
const std::string kCut = "\xE5\x88\x87\xE5\x89\xB2\xE5\xB1\x82";     // 切割层
const std::string kMarks = "\xE6\xA0\x87\xE8\xAE\xB0\xE5\xB1\x82";   // 标记层
const std::string kQrPrefix = "\xE4\xBA\x8C\xE7\xBB\xB4\xE7\xA0\x81:";

point readPoint(const json& p) { return {p.at(0).get<double>(), p.at(1).get<double>()}; }

// An anchor is either {"anchor", "in", "out"} or, for a corner, its point alone.
struct Anchor {
    point at, in, out;
};

Anchor readAnchor(const json& value) {
    if (value.is_array()) {
        const point p = readPoint(value);
        return {p, p, p};
    }
    const point at = readPoint(value.at("anchor"));
    return {at, value.contains("in") ? readPoint(value["in"]) : at,
            value.contains("out") ? readPoint(value["out"]) : at};
}

// The cubics of one path, one per anchor when closed, one fewer when open.
bezier_list pathBeziers(const json& art) {
    const json& anchors = art.at("anchors");
    const size_t n = anchors.size();
    const size_t count = art.value("closed", false) ? n : (n > 0 ? n - 1 : 0);
    bezier_list out;
    for (size_t j = 0; j < count; ++j) {
        const Anchor a = readAnchor(anchors[j]);
        const Anchor b = readAnchor(anchors[(j + 1) % n]);
        out.push_back({a.at, a.out, b.in, b.at});
    }
    return out;
}

void collectPaths(const json& art, bezier_list_list& out) {
    const std::string kind = art.at("kind");
    if (kind == "path") out.push_back(pathBeziers(art));
    if (kind == "group" || kind == "compound")
        for (const json& child : art.value("children", json::array())) collectPaths(child, out);
}

const json* findLayer(const json& document, const std::string& title) {
    for (const json& layer : document.at("layers"))
        if (layer.at("title") == title) return &layer;
    return nullptr;
}

tarnis::line_list_list toolLines(const json& document, const std::string& title) {
    bezier_list_list paths;
    if (const json* layer = findLayer(document, title))
        for (const json& art : layer->at("art")) collectPaths(art, paths);
    return tarnis::flipLineLists(tarnis::flattenBezierLists(paths, 0.025, tarnis::mmToPoints(0.025)));
}

int jobText(const char* documentPath) {
    std::ifstream in(documentPath);
    const json document = json::parse(in);

    std::string jobName;
    for (const json& layer : document.at("layers")) {
        const std::string title = layer.at("title");
        if (title.rfind(kQrPrefix, 0) == 0) {
            jobName = title.substr(kQrPrefix.size());
            break;
        }
    }
    tarnis::point_list marks;
    if (const json* layer = findLayer(document, kMarks)) {
        for (const json& art : layer->at("art")) {
            double left = INFINITY, right = -INFINITY, top = -INFINITY, bottom = INFINITY;
            for (const json& a : art.at("anchors")) {
                const point p = readAnchor(a).at;
                left = std::min(left, p.x), right = std::max(right, p.x);
                top = std::max(top, p.y), bottom = std::min(bottom, p.y);
            }
            marks.push_back({(left + right) / 2, -((top + bottom) / 2)});
        }
    }
    const auto text = tarnis::composeJobText(jobName, tarnis::sortMarkPoints(marks),
                                             toolLines(document, kCrease),
                                             toolLines(document, kCut));
    if (!text) {
        std::cerr << "no job text for this document\n";
        return 1;
    }
    std::cout << *text;
    return 0;
}

struct Gray {
    int width = 0, height = 0;
    std::string pixels;
    int at(double x, double y) const {
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        if (px < 0 || py < 0 || px >= width || py >= height) return -1;
        return static_cast<unsigned char>(pixels[static_cast<size_t>(py) * width + px]);
    }
};

Gray readPgm(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    Gray image;
    in >> magic >> image.width >> image.height >> maxValue;
    in.get();
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    in.read(image.pixels.data(), static_cast<std::streamsize>(image.pixels.size()));
    if (magic != "P5" || maxValue != 255 || !in) throw std::runtime_error("not an 8-bit PGM");
    return image;
}

int marks(const char* pgm, double dpi, double width, double height) {
    const Gray page = readPgm(pgm);
    const double inset = tarnis::mmToPoints(9), away = tarnis::mmToPoints(3.5);
    struct Mark {
        const char* name;
        double x, y, dx, dy;  // centre in points from the top-left corner; toward the corner
    };
    const Mark marks[] = {{"top-left", inset, inset, -1, -1},
                          {"top-right", width - inset, inset, 1, -1},
                          {"bottom-left", inset, height - inset, -1, 1},
                          {"bottom-right", width - inset, height - inset, 1, 1}};
    const double scale = dpi / 72;
    int failures = 0;
    for (const Mark& m : marks) {
        const int centre = page.at(m.x * scale, m.y * scale);
        const int outside = page.at((m.x + m.dx * away) * scale, (m.y + m.dy * away) * scale);
        std::printf("%s mark: centre %d, outside %d\n", m.name, centre, outside);
        if (centre < 0 || centre > 64 || outside < 192) ++failures;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "job-text" && argc == 3) return jobText(argv[2]);
        if (command == "marks" && argc == 6)
            return marks(argv[2], std::stod(argv[3]), std::stod(argv[4]), std::stod(argv[5]));
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 2;
    }
    std::cerr << "usage: sheet_check job-text document.json | marks page.pgm dpi width height\n";
    return 2;
}
