#include "impose.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "files.h"
#include "impose_parts.h"
#include "outline/sheet_zones.h"
#include "svg_sheet.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Earlier sheets of this name in the folder: STEM-<n>.svg and STEM.json.
std::vector<std::string> earlierOutputs(const std::string& folder, const std::string& stem) {
    std::vector<std::string> found;
    if (!isFolder(folder)) return found;
    if (pathExists(folder + "/" + stem + ".json")) found.push_back(folder + "/" + stem + ".json");
    for (int n = 1; n <= 100000; ++n) {
        const std::string path = folder + "/" + stem + "-" + std::to_string(n) + ".svg";
        if (!pathExists(path)) break;
        found.push_back(path);
    }
    return found;
}

// Refused before anything is loaded: an earlier imposition in the way, or too many copies.
void checkRequest(const ImposeRequest& r) {
    const std::vector<std::string> earlier = earlierOutputs(r.folder, r.stem);
    if (!earlier.empty() && !r.force)
        throw UserError(r.folder + " holds sheets of an earlier imposition (" + earlier.front() +
                        "): give --force to replace them, or another --out or --name");
    if (pathExists(r.folder) && !isFolder(r.folder)) throw UserError(r.folder + " is no folder");
    long long total = 0;
    for (const DesignArgument& d : r.designs) total += d.copies;
    if (total > kMaxCopies)
        throw UserError("too many copies: " + std::to_string(total) + " in all, at most " +
                        std::to_string(kMaxCopies) + " at once");
}

// Each design loaded, with its cut lines as `tarnis contour` makes them: by default one line
// joining its parts; a small printed part that no line would cut is refused.
std::vector<ImposedDesign> loadDesigns(const ImposeRequest& r) {
    std::vector<ImposedDesign> designs;
    for (std::size_t i = 0; i < r.designs.size(); ++i) {
        ImposedDesign d;
        d.loaded = loadDesign(r.designs[i].path, "d" + std::to_string(i + 1) + "-");
        const SvgSheet alone = SvgSheet::fromText(designSheetText(d.loaded), d.loaded.path);
        ContourSettings contour;
        contour.offset = r.offset;
        contour.minArea = r.minArea;
        contour.parts = r.parts;
        contour.refuseUncutParts = true;
        d.cutLines = cutLinesAroundArtwork(alone, contour);
        if (d.cutLines.empty()) throw UserError(d.loaded.path + " draws nothing to cut around");
        d.copies = r.designs[i].copies;
        d.area = outline::coveredArea(d.cutLines);
        designs.push_back(std::move(d));
    }
    return designs;
}

// The copies placed on the usable area of the sheets. Throws UserError for a sheet with no room,
// or a design that fits on none.
outline::placement placeDesigns(const ImposeRequest& r, const std::vector<ImposedDesign>& designs,
                                const SheetSettings& settings) {
    const outline::usable_area usable = outline::usableArea(settings, r.sheet.page, r.margin);
    const outline::sheet_area area{usable.bounds, usable.keepOut};
    outline::placement_settings placing;
    placing.gap = r.gap;
    placing.turns = r.turns;
    std::vector<outline::design_outline> outlines;
    for (const ImposedDesign& d : designs) outlines.push_back({d.cutLines, d.copies});
    if (usable.bounds.width() <= r.gap || usable.bounds.height() <= r.gap)
        throw UserError("the sheet " + r.sheet.name +
                        " leaves no room inside its margin and marks");
    for (int misfit : outline::designsThatDoNotFit(outlines, area, placing)) {
        const ImposedDesign& d = designs[static_cast<std::size_t>(misfit)];
        const outline::box b = outline::boundsOf(d.cutLines);
        throw UserError(d.loaded.path + " (" + mmText(b.width()) + " x " + mmText(b.height()) +
                        " mm with its cut line) does not fit the usable " +
                        mmText(usable.bounds.width()) + " x " + mmText(usable.bounds.height()) +
                        " mm of " + r.sheet.name);
    }
    return outline::placeCopies(outlines, area, placing);
}

// The copies of each sheet; a roll's last length ends below its copies with room for the bottom
// marks.
std::vector<ImposedSheet> sheetsOf(const ImposeRequest& r,
                                   const std::vector<ImposedDesign>& designs,
                                   const outline::placement& placed,
                                   const SheetSettings& settings) {
    std::vector<ImposedSheet> sheets(static_cast<std::size_t>(placed.sheets));
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        sheets[s].name = r.stem + "-" + std::to_string(s + 1) + ".svg";
        sheets[s].page = r.sheet.page;
    }
    double bottom = 0;  // of the last sheet's copies
    for (const outline::placed_copy& copy : placed.copies) {
        ImposedSheet& sheet = sheets[static_cast<std::size_t>(copy.sheet)];
        const ImposedDesign& design = designs[static_cast<std::size_t>(copy.design)];
        sheet.copies.push_back(copy);
        sheet.copiesArea += design.area;
        if (copy.sheet == placed.sheets - 1)
            bottom = std::max(
                bottom, outline::boundsOf(outline::placedOutline(design.cutLines, copy)).bottom);
    }
    if (r.sheet.roll && !sheets.empty()) {
        page_size& last = sheets.back().page;
        last.height = std::min(last.height, bottom + r.gap / 2 + settings.markInsetBottom +
                                                settings.markDiameter / 2 +
                                                outline::ZoneSettings{}.markReadingClearance);
    }
    return sheets;
}

// Every file at once, or none; then the sheets of an earlier imposition beyond this one's, which
// would pass for part of it.
void writeImposition(const ImposeRequest& r, const std::vector<ImposedSheet>& sheets,
                     const std::vector<std::string>& texts, const std::string& summary) {
    if (!isFolder(r.folder) && ::mkdir(r.folder.c_str(), 0777) != 0)
        throw UserError("cannot make the folder " + r.folder + ": " + std::strerror(errno));
    requireWritableFolder(r.folder);
    std::vector<StagedFile> staged;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        staged.emplace_back(r.folder + "/" + sheets[i].name, texts[i]);
    staged.emplace_back(r.folder + "/" + r.stem + ".json", summary);
    commitAll(staged);
    for (std::size_t n = sheets.size() + 1;; ++n) {
        const std::string stale = r.folder + "/" + r.stem + "-" + std::to_string(n) + ".svg";
        if (!pathExists(stale) || ::unlink(stale.c_str()) != 0) break;
    }
}

}  // namespace

void impose(const ImposeRequest& r, std::ostream& out) {
    checkRequest(r);
    const std::vector<ImposedDesign> designs = loadDesigns(r);
    const SheetSettings settings;
    const outline::placement placed = placeDesigns(r, designs, settings);
    const std::vector<ImposedSheet> sheets = sheetsOf(r, designs, placed, settings);
    // Nothing is written until every sheet is made.
    std::vector<std::string> texts;
    for (const ImposedSheet& sheet : sheets)
        texts.push_back(imposedSheetText(designs, sheet, settings));
    writeImposition(r, sheets, texts, imposeSummary(r, designs, sheets));
    reportImposition(r, designs, sheets, placed.grid, out);
}

}  // namespace tarnis::cli
