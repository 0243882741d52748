// A print PDF as a press sees it, read through Ghostscript: the plates its separating renderer
// makes (tiffsep: one picture per colourant, process and spot alike) and its ink coverage
// (inkcov). A peer judges the colours here, not the program's own code.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tarnis::test {

// One plate of a page: how much ink each pixel carries, 0 (none) to 255 (solid).
class Plate {
public:
    Plate() = default;
    Plate(int width, int height, int dpi, std::vector<std::uint8_t> ink)
        : width_(width), height_(height), dpi_(dpi), ink_(std::move(ink)) {}

    int width() const { return width_; }
    int height() const { return height_; }
    int dpi() const { return dpi_; }

    // The ink at a pixel; none outside the plate.
    int ink(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        return ink_[static_cast<std::size_t>(y) * width_ + x];
    }
    // At a point of the page given in points (y down the page).
    int inkAt(double xPoints, double yPoints) const {
        return ink(static_cast<int>(xPoints / 72 * dpi_), static_cast<int>(yPoints / 72 * dpi_));
    }
    // The most ink within `radius` pixels of a point in points: a thin line drawn at a point
    // may land a pixel aside of where the point rounds to.
    int inkNear(double xPoints, double yPoints, int radius = 1) const {
        const int cx = static_cast<int>(xPoints / 72 * dpi_);
        const int cy = static_cast<int>(yPoints / 72 * dpi_);
        int most = 0;
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x) most = std::max(most, ink(x, y));
        return most;
    }
    // The pixels carrying more than `threshold` ink.
    std::size_t inkedPixels(int threshold = 0) const {
        std::size_t count = 0;
        for (const std::uint8_t sample : ink_) count += sample > threshold;
        return count;
    }
    bool blank() const { return inkedPixels() == 0; }
    // The pixels whose ink differs from the other plate's (all of them for plates of another
    // size).
    std::size_t differingPixels(const Plate& other) const {
        if (other.width_ != width_ || other.height_ != height_)
            return std::max(ink_.size(), other.ink_.size());
        std::size_t count = 0;
        for (std::size_t i = 0; i < ink_.size(); ++i) count += ink_[i] != other.ink_[i];
        return count;
    }
    // The plate's ink as a share of the page covered solid (0 to 1).
    double coverage() const {
        double sum = 0;
        for (const std::uint8_t sample : ink_) sum += sample;
        return ink_.empty() ? 0 : sum / 255 / static_cast<double>(ink_.size());
    }

private:
    int width_ = 0, height_ = 0, dpi_ = 0;
    std::vector<std::uint8_t> ink_;
};

// The plates of one page, by colourant name ("Cyan", "Magenta", "Yellow", "Black", and each spot
// colour by its own name).
struct PressPlates {
    std::map<std::string, Plate> plates;

    bool has(const std::string& colourant) const { return plates.count(colourant) != 0; }
    // The plate of a colourant; a blank one where the page has no such colourant.
    const Plate& plate(const std::string& colourant) const {
        static const Plate none;
        const auto found = plates.find(colourant);
        return found == plates.end() ? none : found->second;
    }
    std::vector<std::string> colourants() const {
        std::vector<std::string> names;
        for (const auto& entry : plates) names.push_back(entry.first);
        return names;
    }
    // The colourants whose plate carries any ink.
    std::vector<std::string> inked() const {
        std::vector<std::string> names;
        for (const auto& entry : plates)
            if (!entry.second.blank()) names.push_back(entry.first);
        return names;
    }
};

namespace press_detail {

// A folder of its own under the temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plates-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The output of a shell command, and whether it succeeded.
struct CommandOutput {
    bool succeeded = false;
    std::string text;
};

inline CommandOutput runCommand(const std::string& command) {
    CommandOutput output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.text.append(buffer, read);
    output.succeeded = ::pclose(pipe) == 0;
    return output;
}

// The 8-bit, one-sample, uncompressed TIFF that tiffsep writes for each colourant (asked for
// with -sCompression=none), read as ink: an empty plate when the file is anything else.
class TiffReader {
public:
    explicit TiffReader(std::string bytes) : bytes_(std::move(bytes)) {}

    Plate plate(int dpi) const {
        if (bytes_.size() < 8 || (bytes_.compare(0, 2, "II") != 0 && bytes_.compare(0, 2, "MM")))
            return {};
        const std::size_t directory = word32(4);
        const std::size_t entries = word16(directory);
        std::uint32_t width = 0, height = 0, bits = 8, compression = 1, samplesPerPixel = 1;
        std::uint32_t photometric = 0, rowsPerStrip = 0;
        std::vector<std::uint32_t> stripOffsets;
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t entry = directory + 2 + i * 12;
            const std::uint16_t tag = word16(entry);
            switch (tag) {
                case 256:
                    width = value(entry, 0);
                    break;
                case 257:
                    height = value(entry, 0);
                    break;
                case 258:
                    bits = value(entry, 0);
                    break;
                case 259:
                    compression = value(entry, 0);
                    break;
                case 262:
                    photometric = value(entry, 0);
                    break;
                case 273:
                    stripOffsets = values(entry);
                    break;
                case 277:
                    samplesPerPixel = value(entry, 0);
                    break;
                case 278:
                    rowsPerStrip = value(entry, 0);
                    break;
                default:
                    break;
            }
        }
        if (bits != 8 || compression != 1 || samplesPerPixel != 1 || width == 0 || height == 0 ||
            stripOffsets.empty())
            return {};
        if (rowsPerStrip == 0 || rowsPerStrip > height) rowsPerStrip = height;
        std::vector<std::uint8_t> ink(static_cast<std::size_t>(width) * height);
        for (std::uint32_t row = 0; row < height; ++row) {
            const std::size_t strip = row / rowsPerStrip;
            if (strip >= stripOffsets.size()) return {};
            const std::size_t at = stripOffsets[strip] + std::size_t{row % rowsPerStrip} * width;
            if (at + width > bytes_.size()) return {};
            for (std::uint32_t x = 0; x < width; ++x) {
                const auto sample = static_cast<std::uint8_t>(bytes_[at + x]);
                // White-is-zero samples are ink already; black-is-zero ones are its complement.
                ink[std::size_t{row} * width + x] =
                    photometric == 0 ? sample : static_cast<std::uint8_t>(255 - sample);
            }
        }
        return Plate(static_cast<int>(width), static_cast<int>(height), dpi, std::move(ink));
    }

private:
    bool littleEndian() const { return bytes_[0] == 'I'; }
    std::uint32_t byteAt(std::size_t at) const {
        return at < bytes_.size() ? static_cast<std::uint8_t>(bytes_[at]) : 0;
    }
    std::uint16_t word16(std::size_t at) const {
        return static_cast<std::uint16_t>(littleEndian() ? byteAt(at) | byteAt(at + 1) << 8
                                                         : byteAt(at) << 8 | byteAt(at + 1));
    }
    std::uint32_t word32(std::size_t at) const {
        return littleEndian() ? word16(at) | std::uint32_t{word16(at + 2)} << 16
                              : std::uint32_t{word16(at)} << 16 | word16(at + 2);
    }
    // The `index`th value of a directory entry of SHORTs or LONGs, held in the entry itself
    // when they fit in its four bytes.
    std::uint32_t value(std::size_t entry, std::size_t index) const {
        const std::uint16_t type = word16(entry + 2);
        const std::uint32_t count = word32(entry + 4);
        const std::size_t size = type == 3 ? 2 : 4;
        const std::size_t base = count * size <= 4 ? entry + 8 : word32(entry + 8);
        const std::size_t at = base + index * size;
        return size == 2 ? word16(at) : word32(at);
    }
    std::vector<std::uint32_t> values(std::size_t entry) const {
        std::vector<std::uint32_t> all(word32(entry + 4));
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = value(entry, i);
        return all;
    }

    std::string bytes_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace press_detail

// The plates of the PDF's first page, separated at `dpi` by Ghostscript's tiffsep into a
// temporary folder that is removed afterwards. tiffsep writes a plate for each process colour
// whether inked or not, and one for each spot colour the page uses. Empty, with a failure
// recorded, when Ghostscript cannot read the file.
inline PressPlates separatePdf(const std::string& pdfPath, int dpi) {
    PressPlates plates;
    const press_detail::ScratchFolder folder;
    if (folder.path().empty()) {
        ADD_FAILURE() << "cannot make a temporary folder for the plates";
        return plates;
    }
    const std::string command =
        "gs -q -dNOPAUSE -dBATCH -dSAFER -dFirstPage=1 -dLastPage=1 "
        "-sDEVICE=tiffsep -sCompression=none -r" +
        std::to_string(dpi) + " -o '" + folder.path() + "/page.tif' '" + pdfPath + "' 2>&1";
    const press_detail::CommandOutput output = press_detail::runCommand(command);
    EXPECT_TRUE(output.succeeded) << command << "\n" << output.text;
    // Each plate is "page(Colourant).tif"; "page.tif" itself is the composite.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        const std::size_t open = name.find('(');
        const std::size_t close = name.rfind(").tif");
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        const press_detail::TiffReader reader(press_detail::readFile(entry.path().string()));
        plates.plates[name.substr(open + 1, close - open - 1)] = reader.plate(dpi);
    }
    return plates;
}

// Ghostscript's ink coverage of one page: the share of the page's pixels each process ink
// touches at all, whatever its tint, 0 to 1 (inkcov maps spot colours to their alternates).
struct InkCoverage {
    double cyan = 0, magenta = 0, yellow = 0, black = 0;
};

inline std::ostream& operator<<(std::ostream& out, const InkCoverage& ink) {
    return out << "C " << ink.cyan << " M " << ink.magenta << " Y " << ink.yellow << " K "
               << ink.black;
}

// The coverage of each page of the PDF, in page order.
inline std::vector<InkCoverage> inkCoverage(const std::string& pdfPath) {
    const std::string command =
        "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=inkcov -o - '" + pdfPath + "' 2>/dev/null";
    const press_detail::CommandOutput output = press_detail::runCommand(command);
    EXPECT_TRUE(output.succeeded) << command;
    std::vector<InkCoverage> pages;
    std::istringstream lines(output.text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        InkCoverage page;
        std::string kind;
        if (fields >> page.cyan >> page.magenta >> page.yellow >> page.black >> kind &&
            kind == "CMYK")
            pages.push_back(page);
    }
    return pages;
}

}  // namespace tarnis::test
