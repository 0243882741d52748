// The floor under `tarnis cut`: what any program must do for the same job, and no more. It parses
// the sheet with pugixml (with the options tarnis reads with), reads the cut layer's path data in
// the one form bench_cli_sheet writes (M, C and Z with x,y pairs), and writes the job text with the
// core's one-pass writer, measured from the marks that `tarnis marks` draws for the page.
//   bench_cli_floor SHEET.svg OUT.plt
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <pugixml.hpp>

#include "geometry.h"
#include "job_text.h"
#include "sheet_layout.h"

namespace {

// The next number of path data, skipping separators.
double nextNumber(const char*& cursor) {
    while (*cursor == ' ' || *cursor == ',') ++cursor;
    char* end = nullptr;
    const double value = std::strtod(cursor, &end);
    cursor = end;
    return value;
}

// "M x,y C x,y x,y x,y ... Z" into cubic segments, y turned to the host's (up).
void readPathData(const char* d, tarnis::bezier_list& segments) {
    segments.clear();
    tarnis::point current{};
    for (const char* cursor = d; *cursor;) {
        const char command = *cursor++;
        auto next = [&] {
            const double x = nextNumber(cursor);
            return tarnis::point{x, -nextNumber(cursor)};
        };
        if (command == 'M') {
            current = next();
        } else if (command == 'C') {
            tarnis::bezier b{current, next(), next(), next()};
            segments.push_back(b);
            current = b.p3;
        }
    }
}

pugi::xml_node layerTitled(const pugi::xml_node& root, const char* title) {
    pugi::xml_node found;
    for (const pugi::xml_node& group : root.children("g"))
        if (std::strcmp(group.attribute("inkscape:label").value(), title) == 0) found = group;
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench_cli_floor SHEET.svg OUT.plt\n";
        return 2;
    }
    pugi::xml_document document;
    if (!document.load_file(argv[1], pugi::parse_full | pugi::parse_ws_pcdata)) {
        std::cerr << "bench_cli_floor: cannot parse " << argv[1] << "\n";
        return 1;
    }
    const pugi::xml_node root = document.child("svg");
    const tarnis::SheetSettings settings;
    const tarnis::page_size page{std::strtod(root.attribute("width").value(), nullptr),
                                 std::strtod(root.attribute("height").value(), nullptr)};
    tarnis::point_list marks;
    for (const tarnis::point& centre : tarnis::markCentres(settings, page))
        marks.push_back({centre.x, -centre.y});

    tarnis::JobTextWriter writer("", tarnis::sortMarkPoints(marks), settings.curveStep,
                                 settings.curveTolerance);
    tarnis::bezier_list segments;
    for (const pugi::xml_node& path : layerTitled(root, "切割层").children("path")) {
        readPathData(path.attribute("d").value(), segments);
        writer.addCutPath(segments);
    }
    const std::optional<tarnis::JobText> text = writer.finish();
    if (!text) {
        std::cerr << "bench_cli_floor: the job was refused\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    for (std::string_view piece : text->pieces())
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    return out ? 0 : 1;
}
