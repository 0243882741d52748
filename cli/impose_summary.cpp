// The summary of an imposition, as JSON for the shop's own tools and as lines for the user.
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <ostream>

#include "impose_parts.h"
#include "svg_number.h"
#include "text.h"

namespace tarnis::cli {

namespace {

using Json = nlohmann::ordered_json;

// A number as the summary writes it: the shortest text that reads back the same, a whole number
// without a fraction ("2", "61.2").
Json number(double value) {
    // Negative zero compares equal to zero, so it takes this path too and is written as a plain 0.
    if (value == 0) return 0;  // never "-0"
    // The JSON library would write the double 2 as "2.0"; as an integer it becomes "2". Below 1e15
    // the cast is exact and fits a long long.
    if (std::trunc(value) == value && std::fabs(value) < 1e15) return static_cast<long long>(value);
    return value;
}

// Millimetres to a thousandth, as the summary gives sizes and positions.
Json mm(double points) {
    // 61.2004 mm becomes 61200.4, is rounded to 61200 and is written as 61.2. A tiny negative
    // length rounds to negative zero, which number() turns into 0.
    return number(std::round(pointsToMm(points) * 1000) / 1000);
}

// One value on one line, with a blank after each colon and comma: `{"file": "a.png", "copies":
// 3}`. Strings that are not UTF-8 are written with the replacement character.
std::string inlineText(const Json& value) {
    if (value.is_object()) {
        std::string text;
        // The empty text serves as the sign of the first member: it opens the brace, later ones
        // get a comma. An object without members never opens it, hence the case below. Members
        // keep the order in which they were inserted, as the JSON type is the ordered one.
        for (const auto& [key, item] : value.items())
            text += (text.empty() ? "{" : ", ") + Json(key).dump() + ": " + inlineText(item);
        return text.empty() ? "{}" : text + "}";
    }
    if (value.is_array()) {
        std::string text;
        for (const Json& item : value) text += (text.empty() ? "[" : ", ") + inlineText(item);
        return text.empty() ? "[]" : text + "]";
    }
    // With its default handler dump() throws on a string that is not UTF-8, which a file name may
    // well be. The indent of -1 keeps the value on one line.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A sheet over two lines, its copies one to a line.
std::string sheetText(const Json& sheet) {
    std::string text = "    {";
    std::string copies;
    for (const auto& [key, item] : sheet.items()) {
        if (key == "copies") continue;
        // The opening text is five characters long, so anything longer means that a member has
        // been written and a comma is due.
        text += (text.size() > 5 ? ", " : "") + Json(key).dump() + ": " + inlineText(item);
    }
    // The sheet is const, and looking up a missing key in a const JSON object is undefined, so
    // "copies" must be there even when it is empty. imposeSummary sets it for each sheet.
    for (const Json& copy : sheet["copies"])
        copies += (copies.empty() ? "      " : ",\n      ") + inlineText(copy);
    return text + ",\n     \"copies\": [\n" + copies + "]}";
}

// The summary's layout: the sheet and the settings first, a line each, then the designs on one
// line, then each sheet.
std::string summaryText(const Json& summary) {
    // The layout names its top-level members one by one. A member added to the summary in
    // imposeSummary appears in the file only once it is written here too.
    std::string sheets;
    for (const Json& sheet : summary["sheets"])
        sheets += (sheets.empty() ? "" : ",\n") + sheetText(sheet);
    return "{\n  \"sheet\": " + inlineText(summary["sheet"]) +
           ",\n  \"gap_mm\": " + inlineText(summary["gap_mm"]) +
           ", \"offset_mm\": " + inlineText(summary["offset_mm"]) +
           ", \"margin_mm\": " + inlineText(summary["margin_mm"]) +
           ",\n  \"designs\": " + inlineText(summary["designs"]) + ",\n  \"sheets\": [\n" + sheets +
           "\n  ],\n  \"material_used_percent\": " + inlineText(summary["material_used_percent"]) +
           "\n}\n";
}

}  // namespace

double ImposedSheet::usedPercent() const {
    // Both areas must be in the same square unit, here points, and the page must have an area
    // above zero. A share of 61.24 becomes 612.4, then 612, then 61.2.
    const double used = 100 * copiesArea / (page.width * page.height);
    return std::round(used * 10) / 10;
}

double usedPercent(const std::vector<ImposedSheet>& sheets) {
    double usedArea = 0, materialArea = 0;
    for (const ImposedSheet& sheet : sheets) {
        usedArea += sheet.copiesArea;
        materialArea += sheet.page.width * sheet.page.height;
    }
    // The areas are summed before dividing, so larger sheets weigh more. With 80 used of 100 and
    // 120 used of 300, the result is 50 percent, not the 60 that averaging 80 and 40 would give.
    // No sheets at all give 0.
    const double used = materialArea > 0 ? 100 * usedArea / materialArea : 0;
    return std::round(used * 10) / 10;
}

std::string imposeSummary(const ImposeRequest& request, const std::vector<ImposedDesign>& designs,
                          const std::vector<ImposedSheet>& sheets) {
    Json summary;
    summary["sheet"] = {{"size", request.sheet.name},
                        {"width_mm", mm(request.sheet.page.width)},
                        {"height_mm", mm(request.sheet.page.height)},
                        {"roll", request.sheet.roll}};
    summary["gap_mm"] = mm(request.gap);
    summary["offset_mm"] = mm(request.offset);
    summary["margin_mm"] = mm(request.margin);
    summary["designs"] = Json::array();
    for (const ImposedDesign& design : designs) {
        // The size given is that of the cut lines before any copy is turned, so it includes
        // neither a bleed outside them nor the gap.
        const outline::box bounds = outline::boundsOf(design.cutLines);
        Json entry = {{"file", design.loaded.path}};
        // Members that don't apply are left out rather than written empty; a page of 0 stands for
        // a design without one.
        if (design.loaded.page > 0) entry["page"] = design.loaded.page;
        entry["copies"] = design.copies;
        entry["width_mm"] = mm(bounds.width());
        entry["height_mm"] = mm(bounds.height());
        if (!design.loaded.spotName.empty()) entry["cut_line"] = design.loaded.spotName;
        if (!design.notes.empty()) entry["notes"] = design.notes;
        summary["designs"].push_back(std::move(entry));
    }
    summary["sheets"] = Json::array();
    for (const ImposedSheet& sheet : sheets) {
        Json copies = Json::array();
        // Designs count from 1 here, in the order of "designs" and matching the "design-1" ids in
        // the sheets. The position is the shift applied after the rotation, as in the sheet's use
        // elements, and not necessarily a corner of the copy.
        for (const outline::placed_copy& copy : sheet.copies)
            copies.push_back({{"design", copy.design + 1},
                              {"x_mm", mm(copy.offset.x)},
                              {"y_mm", mm(copy.offset.y)},
                              {"rotation", number(copy.degrees)}});
        summary["sheets"].push_back({{"file", sheet.name},
                                     {"width_mm", mm(sheet.page.width)},
                                     {"height_mm", mm(sheet.page.height)},
                                     {"material_used_percent", number(sheet.usedPercent())},
                                     {"copies", std::move(copies)}});
    }
    summary["material_used_percent"] = number(usedPercent(sheets));
    return summaryText(summary);
}

void reportImposition(const ImposeRequest& request, const std::vector<ImposedDesign>& designs,
                      const std::vector<ImposedSheet>& sheets, bool grid, std::ostream& out) {
    const SheetSize& size = request.sheet;
    out << sheets.size() << (sheets.size() == 1 ? " sheet" : " sheets") << " of " << size.name
        << " (" << mmText(size.page.width) << " x " << mmText(size.page.height) << " mm) in "
        << request.folder << ", " << formatNumber(usedPercent(sheets)) << " % of the material used"
        << (grid ? " (a grid of boxes did best)" : "") << ":\n";
    for (const ImposedSheet& sheet : sheets) {
        // Keyed by design index, so the list follows the order of the designs, not that of
        // placement: copies of designs 1, 0, 1 are listed as one of design 0, then two of design
        // 1. Designs not on the sheet don't appear.
        std::map<int, int> counts;
        for (const outline::placed_copy& copy : sheet.copies) ++counts[copy.design];
        std::string list;
        for (const auto& [design, count] : counts)
            list += std::string(list.empty() ? " " : ", ") + std::to_string(count) + " x " +
                    designName(designs[static_cast<std::size_t>(design)].loaded);
        // The list brings its own leading blank, so a sheet without copies leaves none after the
        // colon. The roll length comes from the sheet's own page, because the last one may be
        // shorter than the size asked for.
        out << "  " << sheet.name << ":" << list << "; " << formatNumber(sheet.usedPercent())
            << " % of the material used"
            << (size.roll ? " (" + mmText(sheet.page.height) + " mm of roll)" : "") << "\n";
    }
    for (const ImposedDesign& design : designs)
        if (!design.loaded.spotName.empty())
            out << "  " << designName(design.loaded) << ": cut along the design's own "
                << design.loaded.spotName << " line\n";
    for (const ImposedDesign& design : designs)
        for (const std::string& note : design.notes) out << "note: " << note << "\n";
    out << "Summary: " << request.folder << "/" << request.stem << ".json\n";
}

}  // namespace tarnis::cli
