// What the tests read from the program's outputs as a peer does: a print PDF's page as pdftoppm
// draws it, a written sheet's cut lines, and small PDFs written object by object.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "outline/polygon.h"
#include "program_support.h"
#include "svg_sheet.h"

namespace tarnis::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// A page of a PDF as pdftoppm draws it at `dpi`, read pixel by pixel; outside the page, or when
// pdftoppm drew nothing, every pixel reads as {-1, -1, -1}.
class PrintedPage {
public:
    PrintedPage(const std::string& pdf, int dpi, const std::string& folder) : dpi_(dpi) {
        const std::string stem = folder + "/printed";
        const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -singlefile '" + pdf +
                                    "' '" + stem + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        const std::string ppm = readAll(stem + ".ppm");
        std::istringstream header(ppm);
        std::string magic;
        int maximum = 0;
        header >> magic >> width_ >> height_ >> maximum;
        const std::size_t size = static_cast<std::size_t>(width_) * height_ * 3;
        if (magic == "P6" && ppm.size() >= size) samples_ = ppm.substr(ppm.size() - size);
    }

    Rgb pixel(int x, int y) const {
        if (samples_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
        const std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * 3;
        auto sample = [&](std::size_t i) {
            return static_cast<int>(static_cast<unsigned char>(samples_[i]));
        };
        return {sample(at), sample(at + 1), sample(at + 2)};
    }
    // At a point of the page given in points, or in millimetres.
    Rgb at(const point& p) const {
        return pixel(static_cast<int>(p.x / 72 * dpi_), static_cast<int>(p.y / 72 * dpi_));
    }
    Rgb atMm(double x, double y) const {
        return pixel(static_cast<int>(x / 25.4 * dpi_), static_cast<int>(y / 25.4 * dpi_));
    }

private:
    int dpi_ = 0, width_ = 0, height_ = 0;
    std::string samples_;
};

// The cut lines of a written sheet, in page points (y down), one set of rings per path.
inline std::vector<outline::Rings> cutLinesOf(const cli::SvgSheet& sheet) {
    std::vector<outline::Rings> copies;
    for (const cli::PlacedShape& shape : sheet.shapesOn(*sheet.layer(layer_title::cut))) {
        outline::Rings rings;
        for (const Geom::Path& path : shape.outline) {
            outline::Ring ring;
            for (std::size_t i = 0; i < path.size_default(); ++i)
                ring.push_back({path[i].initialPoint()[Geom::X], -path[i].initialPoint()[Geom::Y]});
            rings.push_back(ring);
        }
        copies.push_back(rings);
    }
    return copies;
}

// A PDF of numbered objects, the first the catalog, with its cross-reference table.
inline std::string pdfOf(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        const std::string digits = std::to_string(offset);
        pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

}  // namespace tarnis::test
