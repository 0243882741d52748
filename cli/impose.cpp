#include "impose.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <ostream>
#include <sstream>

#include "contour.h"
#include "design_loading.h"
#include "files.h"
#include "interruption.h"
#include "placement.h"
#include "sheet_drawing.h"
#include "sheet_zones.h"
#include "svg_number.h"
#include "svg_sheet.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

const char* const kUsage =
    "tarnis impose DESIGN[:COUNT]... --sheet SIZE --out DIR [--gap LENGTH] [--offset LENGTH]\n"
    "              [--margin LENGTH] [--rotate none|quarter|any] [--name STEM] [--force]";

const char* const kHelp =
    R"(Places COUNT copies of each design (an SVG, PNG or JPEG file, or a PDF's first page) on
as few sheets as it can, each copy with its cut line around its artwork as `tarnis contour`
makes it, and writes the sheets DIR/STEM-1.svg, DIR/STEM-2.svg, ... with the artwork on a
layer of its own, one cut line per copy on 切割层, and the marks, ticks and guide frame as
`tarnis marks` draws them: ready for `tarnis run`, which issues the job number. Copies are
placed by their outlines, so that irregular shapes fit into each other, never closer than the
gap; nothing goes inside the margin, outside the rectangle of the marks, or where the
plotter's camera reads a mark, the QR label and its number go, or the guide frame runs.
A summary goes to standard output and to DIR/STEM.json.

Options:
  --sheet SIZE           A5, A4, A3, A2, SRA3, SRA2, WIDTHxHEIGHT with a unit (320x450mm), or a
                         roll: its width and its length in metres (1370mm x 5m), the last
                         sheet cut to the length used
  --out DIR              the folder for the sheets (made when missing)
  --gap LENGTH           the least distance between two cut lines (2mm)
  --offset LENGTH        how far the cut line runs outside the artwork (2mm)
  --margin LENGTH        kept free along the page edges (5mm)
  --rotate MODE          none (upright), quarter (quarter turns, the default) or any (steps of
                         15 degrees)
  --name STEM            the sheets' names (sheet)
  --force                replace the sheets and summary of an earlier imposition in DIR

Lengths take mm, cm, m, pt or in; a bare number is in millimetres. Pictures are placed at the
resolution they state, or at 300 dpi.
)";

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

// A number and its unit, the unit split off; "" when there is none.
bool splitLength(std::string_view text, double& value, std::string& unit) {
    const std::string t = trimmed(text);
    std::size_t end = 0;
    while (end < t.size() && (std::isdigit(static_cast<unsigned char>(t[end])) || t[end] == '.'))
        ++end;
    if (end == 0) return false;
    char* stop = nullptr;
    const std::string number = t.substr(0, end);
    value = std::strtod(number.c_str(), &stop);
    if (stop != number.c_str() + number.size() || !std::isfinite(value)) return false;
    unit = lower(trimmed(std::string_view(t).substr(end)));
    return true;
}

std::optional<double> inPoints(double value, const std::string& unit) {
    if (unit.empty() || unit == "mm") return mmToPoints(value);
    if (unit == "cm") return mmToPoints(value * 10);
    if (unit == "m") return mmToPoints(value * 1000);
    if (unit == "pt") return value;
    if (unit == "in") return value * 72;
    return std::nullopt;
}

double toMm(double points) {
    return points / 72 * 25.4;
}

// Millimetres to a tenth, as messages give sizes.
std::string mmText(double points) {
    return formatNumber(std::round(toMm(points) * 10) / 10);
}

// Millimetres to a thousandth, as the summary gives positions.
std::string mmExact(double points) {
    const double mm = std::round(toMm(points) * 1000) / 1000;
    return formatNumber(mm == 0 ? 0 : mm);
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string pathData(const outline::Rings& rings) {
    std::string d;
    for (const outline::Ring& ring : rings) {
        if (ring.size() < 3) continue;
        if (!d.empty()) d += ' ';
        d += "M " + formatNumber(ring[0].x) + "," + formatNumber(ring[0].y);
        for (std::size_t i = 1; i < ring.size(); ++i)
            d += " L " + formatNumber(ring[i].x) + "," + formatNumber(ring[i].y);
        d += " Z";
    }
    return d;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool existsPath(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

struct Request {
    std::vector<DesignArgument> designs;
    SheetSize sheet;
    std::string folder;
    double gap = mmToPoints(2);
    double offset = mmToPoints(2);
    double margin = mmToPoints(5);
    int turns = 4;
    std::string stem = "sheet";
    bool force = false;
    bool help = false;
};

std::optional<std::string> optionValue(const std::vector<std::string>& arguments, std::size_t& i,
                                       const std::string& name) {
    const std::string& argument = arguments[i];
    if (argument == name) {
        if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
        return arguments[++i];
    }
    if (argument.rfind(name + "=", 0) == 0) return argument.substr(name.size() + 1);
    return std::nullopt;
}

double lengthOption(const std::string& name, const std::string& value, bool zeroAllowed) {
    const std::optional<double> length = parseLengthArgument(value);
    if (!length || (!zeroAllowed && *length <= 0) || *length > mmToPoints(1000))
        throw UsageError(name + " takes a length such as 2mm (up to 1 m), not \"" + value + "\"");
    return *length;
}

Request parseRequest(const std::vector<std::string>& arguments) {
    Request r;
    std::optional<std::string> sheet, folder;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "-h" || a == "--help") {
            r.help = true;
        } else if (a == "--force") {
            r.force = true;
        } else if (auto sheetValue = optionValue(arguments, i, "--sheet")) {
            sheet = sheetValue;
        } else if (auto outValue = optionValue(arguments, i, "--out")) {
            folder = outValue;
        } else if (auto gapValue = optionValue(arguments, i, "--gap")) {
            r.gap = lengthOption("--gap", *gapValue, true);
        } else if (auto offsetValue = optionValue(arguments, i, "--offset")) {
            r.offset = lengthOption("--offset", *offsetValue, true);
            if (r.offset > kMaxContourOffset)
                throw UsageError("--offset takes a length up to 50mm, not \"" + *offsetValue +
                                 "\"");
        } else if (auto marginValue = optionValue(arguments, i, "--margin")) {
            r.margin = lengthOption("--margin", *marginValue, true);
        } else if (auto rotateValue = optionValue(arguments, i, "--rotate")) {
            if (*rotateValue == "none")
                r.turns = 1;
            else if (*rotateValue == "quarter")
                r.turns = 4;
            else if (*rotateValue == "any")
                r.turns = 24;
            else
                throw UsageError("--rotate is none, quarter or any, not \"" + *rotateValue + "\"");
        } else if (auto nameValue = optionValue(arguments, i, "--name")) {
            if (nameValue->empty() || nameValue->find('/') != std::string::npos ||
                (*nameValue)[0] == '.')
                throw UsageError("--name takes a plain file name stem, not \"" + *nameValue + "\"");
            r.stem = *nameValue;
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError("unknown option " + a);
        } else {
            try {
                r.designs.push_back(parseDesignArgument(a));
            } catch (const UserError& error) {
                throw UsageError(error.what());
            }
        }
    }
    if (r.help) return r;
    if (r.designs.empty()) throw UsageError("no design given");
    if (!sheet) throw UsageError("--sheet SIZE is needed");
    if (!folder || folder->empty()) throw UsageError("--out DIR is needed");
    const std::optional<SheetSize> size = parseSheetSize(*sheet);
    if (!size)
        throw UsageError(
            "--sheet takes A4, A3, SRA3, a size such as 320x450mm or a roll such "
            "as \"1370mm x 5m\", not \"" +
            *sheet + "\"");
    r.sheet = *size;
    r.folder = *folder;
    return r;
}

struct Design {
    LoadedDesign loaded;
    outline::Rings cutLines;
    int copies = 0;
    double area = 0;  // what its cut lines enclose
};

// Earlier sheets of this name in the folder: STEM-<n>.svg and STEM.json.
std::vector<std::string> earlierOutputs(const std::string& folder, const std::string& stem) {
    std::vector<std::string> found;
    if (!isFolder(folder)) return found;
    if (existsPath(folder + "/" + stem + ".json")) found.push_back(folder + "/" + stem + ".json");
    for (int n = 1; n <= 100000; ++n) {
        const std::string path = folder + "/" + stem + "-" + std::to_string(n) + ".svg";
        if (!existsPath(path)) break;
        found.push_back(path);
    }
    return found;
}

void impose(const Request& r, std::ostream& out) {
    const std::vector<std::string> earlier = earlierOutputs(r.folder, r.stem);
    if (!earlier.empty() && !r.force)
        throw UserError(r.folder + " holds sheets of an earlier imposition (" + earlier.front() +
                        "): give --force to replace them, or another --out or --name");
    requireFolderOrNewName(r.folder);
    long long total = 0;
    for (const DesignArgument& d : r.designs) total += d.copies;
    if (total > kMaxCopies)
        throw UserError("too many copies: " + std::to_string(total) + " in all, at most " +
                        std::to_string(kMaxCopies) + " at once");

    std::vector<Design> designs;
    for (std::size_t i = 0; i < r.designs.size(); ++i) {
        Design d;
        d.loaded = loadDesign(r.designs[i].path, "d" + std::to_string(i + 1) + "-");
        const SvgSheet alone = SvgSheet::fromText(designSheetText(d.loaded), d.loaded.path);
        ContourSettings contour;
        contour.offset = r.offset;
        d.cutLines = cutLinesAroundArtwork(alone, contour);
        if (d.cutLines.empty()) throw UserError(d.loaded.path + " draws nothing to cut around");
        d.copies = r.designs[i].copies;
        d.area = outline::coveredArea(d.cutLines);
        designs.push_back(std::move(d));
    }

    const SheetSettings settings;
    const outline::usable_area usable = outline::usableArea(settings, r.sheet.page, r.margin);
    const outline::sheet_area area{usable.bounds, usable.keepOut};
    outline::placement_settings placing;
    placing.gap = r.gap;
    placing.turns = r.turns;
    std::vector<outline::design_outline> outlines;
    for (const Design& d : designs) outlines.push_back({d.cutLines, d.copies});
    const std::string usableText = mmText(usable.bounds.width()) + " x " +
                                   mmText(usable.bounds.height()) + " mm of " + r.sheet.name;
    if (usable.bounds.width() <= r.gap || usable.bounds.height() <= r.gap)
        throw UserError("the sheet " + r.sheet.name +
                        " leaves no room inside its margin and marks");
    for (int misfit : outline::designsThatDoNotFit(outlines, area, placing)) {
        const Design& d = designs[static_cast<std::size_t>(misfit)];
        const outline::box b = outline::boundsOf(d.cutLines);
        throw UserError(d.loaded.path + " (" + mmText(b.width()) + " x " + mmText(b.height()) +
                        " mm with its cut line) does not fit the usable " + usableText);
    }
    const outline::placement placed = outline::placeCopies(outlines, area, placing);

    // The sheets: one definition per design, one use of it per copy, one cut line per copy.
    std::string defs = "<defs>\n";
    for (std::size_t i = 0; i < designs.size(); ++i)
        defs += "<g id=\"design-" + std::to_string(i + 1) + "\">" + designs[i].loaded.element +
                "</g>\n";
    defs += "</defs>\n";

    std::vector<std::string> names;
    std::vector<std::string> texts;
    std::string json = "{\n  \"sheet\": {\"size\": " + jsonString(r.sheet.name) +
                       ", \"width_mm\": " + mmExact(r.sheet.page.width) +
                       ", \"height_mm\": " + mmExact(r.sheet.page.height) +
                       ", \"roll\": " + (r.sheet.roll ? "true" : "false") + "},\n" +
                       "  \"gap_mm\": " + mmExact(r.gap) + ", \"offset_mm\": " + mmExact(r.offset) +
                       ", \"margin_mm\": " + mmExact(r.margin) + ",\n" + "  \"designs\": [";
    for (std::size_t i = 0; i < designs.size(); ++i) {
        const outline::box b = outline::boundsOf(designs[i].cutLines);
        json += std::string(i ? ", " : "") + "{\"file\": " + jsonString(designs[i].loaded.path) +
                ", \"copies\": " + std::to_string(designs[i].copies) +
                ", \"width_mm\": " + mmExact(b.width()) +
                ", \"height_mm\": " + mmExact(b.height()) + "}";
    }
    json += "],\n  \"sheets\": [\n";
    std::ostringstream report;
    double usedArea = 0, materialArea = 0;
    for (int s = 0; s < placed.sheets; ++s) {
        page_size page = r.sheet.page;
        std::string artwork, cuts;
        double copiesArea = 0, bottom = 0;
        std::map<int, int> counts;
        std::string copiesJson;
        for (const outline::placed_copy& c : placed.copies) {
            if (c.sheet != s) continue;
            const Design& d = designs[static_cast<std::size_t>(c.design)];
            const outline::Rings lines = outline::placedOutline(d.cutLines, c);
            bottom = std::max(bottom, outline::boundsOf(lines).bottom);
            copiesArea += d.area;
            ++counts[c.design];
            artwork += "<use xlink:href=\"#design-" + std::to_string(c.design + 1) +
                       "\" transform=\"translate(" + formatNumber(c.offset.x) + "," +
                       formatNumber(c.offset.y) + ")" +
                       (c.degrees != 0 ? " rotate(" + formatNumber(c.degrees) + ")" : "") +
                       "\"/>\n";
            cuts += "<path d=\"" + pathData(lines) +
                    "\" style=\"fill:none;stroke:#ff0000;stroke-width:0.5\"/>\n";
            copiesJson += std::string(copiesJson.empty() ? "" : ",\n") +
                          "      {\"design\": " + std::to_string(c.design + 1) +
                          ", \"x_mm\": " + mmExact(c.offset.x) +
                          ", \"y_mm\": " + mmExact(c.offset.y) +
                          ", \"rotation\": " + formatNumber(c.degrees) + "}";
        }
        // A roll's last length ends below its copies with room for the bottom marks.
        if (r.sheet.roll && s == placed.sheets - 1)
            page.height = std::min(page.height, bottom + r.gap / 2 + settings.markInsetBottom +
                                                    settings.markDiameter / 2 +
                                                    outline::ZoneSettings{}.markReadingClearance);
        const std::string body =
            defs + "<g inkscape:groupmode=\"layer\" inkscape:label=\"artwork\" id=\"artwork\">\n" +
            artwork + "</g>\n<g inkscape:groupmode=\"layer\" inkscape:label=\"" +
            std::string(layer_title::cut) + "\" id=\"cut\">\n" + cuts + "</g>\n";
        const std::string name = r.stem + "-" + std::to_string(s + 1) + ".svg";
        SvgSheet sheet = SvgSheet::fromText(sheetDocument(page, body), name);
        drawMarksAndGuides(sheet, settings);
        texts.push_back(sheet.text());
        names.push_back(name);

        const double used = 100 * copiesArea / (page.width * page.height);
        usedArea += copiesArea;
        materialArea += page.width * page.height;
        report << "  " << name << ":";
        std::string list;
        for (const auto& [design, count] : counts)
            list += std::string(list.empty() ? " " : ", ") + std::to_string(count) + " x " +
                    designs[static_cast<std::size_t>(design)].loaded.path;
        report << list << "; " << formatNumber(std::round(used * 10) / 10)
               << " % of the material used"
               << (r.sheet.roll ? " (" + mmText(page.height) + " mm of roll)" : "") << "\n";
        json += std::string(s ? ",\n" : "") + "    {\"file\": " + jsonString(name) +
                ", \"width_mm\": " + mmExact(page.width) +
                ", \"height_mm\": " + mmExact(page.height) +
                ", \"material_used_percent\": " + formatNumber(std::round(used * 10) / 10) +
                ",\n     \"copies\": [\n" + copiesJson + "]}";
    }
    const double usedTotal = materialArea > 0 ? 100 * usedArea / materialArea : 0;
    json +=
        "\n  ],\n  \"material_used_percent\": " + formatNumber(std::round(usedTotal * 10) / 10) +
        "\n}\n";

    // Nothing is written until every sheet is made; then all of them, or none.
    if (!isFolder(r.folder) && !makeNotedFolder(r.folder))
        throw UserError("cannot make the folder " + r.folder + ": " + std::strerror(errno));
    requireWritableFolder(r.folder);
    std::vector<StagedFile> staged;
    for (std::size_t i = 0; i < names.size(); ++i)
        staged.emplace_back(r.folder + "/" + names[i], texts[i]);
    staged.emplace_back(r.folder + "/" + r.stem + ".json", json);
    pauseBeforeCommitForTests(staged.size());
    commitAll(staged);
    // Sheets of the earlier imposition beyond this one's would pass for part of it.
    for (int n = placed.sheets + 1;; ++n) {
        const std::string stale = r.folder + "/" + r.stem + "-" + std::to_string(n) + ".svg";
        if (!existsPath(stale) || ::unlink(stale.c_str()) != 0) break;
    }

    out << placed.sheets << (placed.sheets == 1 ? " sheet" : " sheets") << " of " << r.sheet.name
        << " (" << mmText(r.sheet.page.width) << " x " << mmText(r.sheet.page.height) << " mm) in "
        << r.folder << ", " << formatNumber(std::round(usedTotal * 10) / 10)
        << " % of the material used" << (placed.grid ? " (a grid of boxes did best)" : "") << ":\n"
        << report.str() << "Summary: " << r.folder << "/" << r.stem << ".json\n";
}

}  // namespace

std::optional<double> parseLengthArgument(std::string_view text) {
    double value = 0;
    std::string unit;
    if (!splitLength(text, value, unit)) return std::nullopt;
    return inPoints(value, unit);
}

std::optional<SheetSize> parseSheetSize(std::string_view text) {
    static const std::map<std::string, std::pair<double, double>> named = {
        {"a5", {148, 210}}, {"a4", {210, 297}},   {"a3", {297, 420}},
        {"a2", {420, 594}}, {"sra3", {320, 450}}, {"sra2", {450, 640}}};
    const std::string name = lower(trimmed(text));
    if (const auto found = named.find(name); found != named.end())
        return SheetSize{std::string(text),
                         {mmToPoints(found->second.first), mmToPoints(found->second.second)},
                         false};
    const std::size_t x = name.find('x');
    if (x == std::string::npos) return std::nullopt;
    double w = 0, h = 0;
    std::string wUnit, hUnit;
    if (!splitLength(std::string_view(name).substr(0, x), w, wUnit) ||
        !splitLength(std::string_view(name).substr(x + 1), h, hUnit) || hUnit.empty())
        return std::nullopt;
    if (wUnit.empty()) wUnit = hUnit;
    const std::optional<double> width = inPoints(w, wUnit), height = inPoints(h, hUnit);
    if (!width || !height || !(*width >= mmToPoints(50)) || !(*height >= mmToPoints(50)) ||
        *width > mmToPoints(50000) || *height > mmToPoints(50000))
        return std::nullopt;
    return SheetSize{std::string(text), {*width, *height}, hUnit == "m"};
}

DesignArgument parseDesignArgument(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || existsPath(text)) return {text, 1};
    const std::string count = text.substr(colon + 1);
    const bool digits = !count.empty() && count.size() <= 6 &&
                        count.find_first_not_of("0123456789") == std::string::npos;
    const long value = digits ? std::stol(count) : 0;
    if (value < 1 || value > kMaxCopies)
        throw UserError("\"" + text + "\": the count after the colon is a whole number from 1 to " +
                        std::to_string(kMaxCopies));
    return {text.substr(0, colon), static_cast<int>(value)};
}

int imposeCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err) {
    try {
        const Request request = parseRequest(arguments);
        if (request.help) {
            out << "Usage: " << kUsage << "\n\n" << kHelp;
            return 0;
        }
        impose(request, out);
        return 0;
    } catch (const UsageError& error) {
        err << "tarnis impose: " << error.what() << "\nUsage: " << kUsage << "\n";
        return 2;
    } catch (const UserError& error) {
        err << "tarnis impose: " << error.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        err << "tarnis impose: out of memory: nothing written\n";
        return 1;
    } catch (const std::exception& error) {
        err << "tarnis impose: " << error.what() << ": nothing written\n";
        return 1;
    }
}

}  // namespace tarnis::cli
