// Writes a sticker sheet for timing `tarnis`: N round stickers in a grid, each a closed path of
// SEGMENTS curves on the cut layer, and under each a coloured disc on a printing artwork layer
// (the print is not the cut path: a copy of it would double the file for no new work).
//   bench_cli_sheet N SEGMENTS OUT.svg
// The shapes are those of the job-text benchmark's dense sheet (30-point cells), drawn in SVG's
// coordinates (y down) on a page with room for the registration marks around the grid.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "sheets.h"

namespace {

constexpr double kCellSize = 30;  // points, as in the dense sheet
constexpr double kMargin = 60;    // points around the grid: the marks sit 9 mm in

void appendNumber(std::string& out, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    out += text;
}

void appendPoint(std::string& out, const tarnis::point& p) {
    appendNumber(out, p.x);
    out += ',';
    appendNumber(out, p.y);
}

// The path data of one closed shape: a move, its curves, a close.
std::string pathData(const tarnis::bezier_list& shape) {
    std::string d = "M ";
    appendPoint(d, shape.front().p0);
    for (const tarnis::bezier& b : shape) {
        d += " C ";
        appendPoint(d, b.p1);
        d += ' ';
        appendPoint(d, b.p2);
        d += ' ';
        appendPoint(d, b.p3);
    }
    d += " Z";
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: bench_cli_sheet N SEGMENTS OUT.svg\n";
        return 2;
    }
    const long count = std::atol(argv[1]);
    const int segments = std::atoi(argv[2]);
    if (count < 1 || segments < 1) {
        std::cerr << "bench_cli_sheet: N and SEGMENTS must be positive\n";
        return 2;
    }
    const long columns = static_cast<long>(std::ceil(std::sqrt(static_cast<double>(count))));
    const long rows = (count + columns - 1) / columns;
    const double width = static_cast<double>(columns) * kCellSize + 2 * kMargin;
    const double height = static_cast<double>(rows) * kCellSize + 2 * kMargin;

    std::string artwork, cut;
    for (long i = 0; i < count; ++i) {
        const long row = i / columns, column = i % columns;
        const tarnis::point centre{kMargin + (static_cast<double>(column) + 0.5) * kCellSize,
                                   kMargin + (static_cast<double>(row) + 0.5) * kCellSize};
        const double radius = 6 + static_cast<double>((row * 7 + column * 3) % 8);
        const std::string d = pathData(
            tarnis::test::roundShape(centre, radius, 0.04 * ((row + column) % 4), segments));
        const std::string id = std::to_string(i + 1);
        artwork += "    <circle id=\"art-" + id + "\" style=\"fill:#" +
                   (i % 2 ? std::string("ff6600") : std::string("0099ff")) + ";stroke:none\" cx=\"";
        appendNumber(artwork, centre.x);
        artwork += "\" cy=\"";
        appendNumber(artwork, centre.y);
        artwork += "\" r=\"";
        appendNumber(artwork, radius);
        artwork += "\" />\n";
        cut += "    <path id=\"cut-" + id + "\" style=\"fill:none;stroke:#ff0000\" d=\"" + d +
               "\" />\n";
    }

    std::ofstream out(argv[3], std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\"\n"
        << "   xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"\n"
        << "   width=\"" << width << "pt\" height=\"" << height << "pt\" viewBox=\"0 0 " << width
        << ' ' << height << "\" version=\"1.1\">\n"
        << "  <g inkscape:groupmode=\"layer\" id=\"artwork\" inkscape:label=\"Artwork\">\n"
        << artwork << "  </g>\n"
        << "  <g inkscape:groupmode=\"layer\" id=\"cut\" inkscape:label=\"切割层\">\n"
        << cut << "  </g>\n"
        << "</svg>\n";
    out.close();
    if (!out) {
        std::cerr << "bench_cli_sheet: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
