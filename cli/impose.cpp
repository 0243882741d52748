#include "impose.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>

#include "design_preflight.h"
#include "files.h"
#include "impose_parts.h"
#include "interruption.h"
#include "outline/sheet_zones.h"
#include "svg_number.h"
#include "svg_sheet.h"
#include "text.h"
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
    requireFolderOrNewName(r.folder);
    long long total = 0;
    for (const DesignArgument& d : r.designs) total += d.copies;
    if (total > kMaxCopies)
        throw UserError("too many copies: " + std::to_string(total) + " in all, at most " +
                        std::to_string(kMaxCopies) + " at once");
}

// The cut lines the customer drew, as drawn; the placement keeps apart their union with the
// artwork they leave printed (the bleed around them).
void takeSpotCutLines(ImposedDesign& d) {
    d.cutLines = d.loaded.spotCutLines;
    const SvgSheet alone = SvgSheet::fromText(designSheetText(d.loaded), designName(d.loaded));
    ContourSettings printed;
    printed.offset = 0;
    outline::Rings both = d.cutLines;
    for (outline::Ring& ring : cutLinesAroundArtwork(alone, printed))
        both.push_back(std::move(ring));
    d.keptApart = outline::outerBoundaries(both);
}

// A picture that states no resolution is placed at the resolution print files are made for.
std::string resolutionNote(const LoadedDesign& design) {
    return design.path + " states no resolution: placed at " + formatNumber(kDefaultPictureDpi) +
           " dpi, " + mmText(design.size.width) + " x " + mmText(design.size.height) + " mm (" +
           design.path + "@WIDTH prints it at another width)";
}

// Each design loaded, with the cut lines it brings, or else those `tarnis contour` makes: by
// default one line joining its parts; a small printed part that no line would cut is refused.
std::vector<ImposedDesign> loadDesigns(const ImposeRequest& r) {
    std::vector<ImposedDesign> designs;
    for (std::size_t i = 0; i < r.designs.size(); ++i) {
        ImposedDesign d;
        d.loaded = loadDesign(r.designs[i].path, "d" + std::to_string(i + 1) + "-",
                              r.designs[i].page, r.cutSpots);
        if (r.designs[i].width) resizeDesign(d.loaded, *r.designs[i].width);
        if (d.loaded.raster && d.loaded.statedDpi <= 0 && !r.designs[i].width)
            d.notes.push_back(resolutionNote(d.loaded));
        if (!d.loaded.spotCutLines.empty()) {
            takeSpotCutLines(d);
        } else {
            const SvgSheet alone =
                SvgSheet::fromText(designSheetText(d.loaded), designName(d.loaded));
            ContourSettings contour;
            contour.offset = r.offset;
            contour.minOpacity = r.minOpacity;
            contour.raster.removeBackground = r.removeBackground;
            contour.minArea = r.minArea;
            contour.parts = r.parts;
            contour.refuseUncutParts = true;
            d.cutLines = cutLinesAroundArtwork(alone, contour, {}, &d.notes);
            d.keptApart = d.cutLines;
        }
        if (d.cutLines.empty())
            throw UserError(designName(d.loaded) + " draws nothing to cut around");
        d.copies = r.designs[i].copies;
        d.area = outline::coveredArea(d.cutLines);
        designs.push_back(std::move(d));
    }
    return designs;
}

// Every page of a PDF a design of its own with the count given, unless the design names one.
std::vector<DesignArgument> everyPageApart(const std::vector<DesignArgument>& designs) {
    std::vector<DesignArgument> apart;
    for (const DesignArgument& d : designs) {
        const int pages = d.page ? 0 : pdfPageCount(d.path);
        if (pages == 0) apart.push_back(d);
        for (int page = 1; page <= pages; ++page)
            apart.push_back({d.path, d.copies, page, d.width});
    }
    return apart;
}

// What each design prints other than its customer made it; the sheets are still made.
void warnAboutDesigns(const std::vector<ImposedDesign>& designs, std::ostream& warnings) {
    for (const ImposedDesign& d : designs)
        for (const std::string& warning : designWarnings(d.loaded))
            warnings << "tarnis impose: warning: " << warning << "\n";
}

// The improvement's progress on standard error, one line rewritten in place, when standard
// error is a terminal and the search has run a second and a half; nothing on a pipe or a file.
class ProgressLine {
public:
    ProgressLine() : terminal_(::isatty(STDERR_FILENO) == 1) {}
    ~ProgressLine() {
        if (shown_) std::fputs("\r\033[K", stderr);
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(double done) {
        if (!terminal_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::milliseconds(1500) ||
            now - last_ < std::chrono::milliseconds(200))
            return;
        last_ = now;
        shown_ = true;
        std::fprintf(stderr, "\rtarnis impose: improving the placement, %3d %%",
                     static_cast<int>(done * 100));
        std::fflush(stderr);
    }

private:
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), last_;
};

// The copies placed on the usable area of the sheets. Throws UserError for a sheet with no room,
// or a design that fits on none.
outline::placement placeDesigns(const ImposeRequest& r, const std::vector<ImposedDesign>& designs,
                                const SheetSettings& settings) {
    const outline::usable_area usable = outline::usableArea(settings, r.sheet.page, r.margin);
    const outline::sheet_area area{usable.bounds, usable.keepOut};
    outline::placement_settings placing;
    placing.gap = r.gap;
    placing.turns = r.turns;
    placing.effort = r.effort;
    placing.seed = r.seed;
    ProgressLine progress;
    placing.progress = [&progress](double done) { progress.show(done); };
    std::vector<outline::design_outline> outlines;
    for (const ImposedDesign& d : designs) outlines.push_back({d.keptApart, d.copies});
    if (usable.bounds.width() <= r.gap || usable.bounds.height() <= r.gap)
        throw UserError("the sheet " + r.sheet.name +
                        " leaves no room inside its margin and marks");
    for (int misfit : outline::designsThatDoNotFit(outlines, area, placing)) {
        const ImposedDesign& d = designs[static_cast<std::size_t>(misfit)];
        const outline::box b = outline::boundsOf(d.keptApart);
        throw UserError(designName(d.loaded) + " (" + mmText(b.width()) + " x " +
                        mmText(b.height()) + " mm with its cut line) does not fit the usable " +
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
                bottom, outline::boundsOf(outline::placedOutline(design.keptApart, copy)).bottom);
    }
    if (r.sheet.roll && !sheets.empty()) {
        page_size& last = sheets.back().page;
        last.height = std::min(last.height, bottom + r.gap / 2 + settings.markInsetBottom +
                                                settings.markDiameter / 2 +
                                                outline::ZoneSettings{}.markReadingClearance);
    }
    return sheets;
}

// A PDF design's file as it is copied beside the sheets.
struct CopiedFile {
    std::string name;
    std::string bytes;
    std::string source;  // as given
};

// The copy's name for the Nth PDF file of an imposition: beside the sheets, never one of theirs
// nor of `run`'s outputs for them.
std::string copyName(const std::string& stem, std::size_t n) {
    return stem + "-design-" + std::to_string(n) + ".pdf";
}

// Each PDF file among the designs copied once, however many of its pages are designs, and every
// design of it told which copy, page and checksum the print is made from.
std::vector<CopiedFile> copyPdfDesigns(const ImposeRequest& r,
                                       std::vector<ImposedDesign>& designs) {
    std::vector<CopiedFile> copies;
    std::map<std::string, std::size_t> byPath;
    for (ImposedDesign& d : designs) {
        if (d.loaded.page == 0) continue;
        auto found = byPath.find(d.loaded.path);
        if (found == byPath.end()) {
            copies.push_back(
                {copyName(r.stem, copies.size() + 1), readFile(d.loaded.path), d.loaded.path});
            found = byPath.emplace(d.loaded.path, copies.size() - 1).first;
        }
        const CopiedFile& copy = copies[found->second];
        d.pdfCopy = PdfDesignCopy{copy.name, d.loaded.page, sha256Hex(copy.bytes), r.cutSpots};
    }
    return copies;
}

// Every file at once, or none; then the sheets of an earlier imposition beyond this one's, which
// would pass for part of it.
void writeImposition(const ImposeRequest& r, const std::vector<ImposedSheet>& sheets,
                     const std::vector<std::string>& texts, const std::string& summary,
                     const std::vector<CopiedFile>& copies) {
    if (!isFolder(r.folder) && !makeNotedFolder(r.folder))
        throw UserError("cannot make the folder " + r.folder + ": " + std::strerror(errno));
    requireWritableFolder(r.folder);
    std::vector<StagedFile> staged;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        staged.emplace_back(r.folder + "/" + sheets[i].name, texts[i]);
    staged.emplace_back(r.folder + "/" + r.stem + ".json", summary);
    for (const CopiedFile& copy : copies)
        staged.emplace_back(r.folder + "/" + copy.name, copy.bytes);
    pauseBeforeCommitForTests(staged.size());
    commitAll(staged);
    for (std::size_t n = sheets.size() + 1;; ++n) {
        const std::string stale = r.folder + "/" + r.stem + "-" + std::to_string(n) + ".svg";
        if (!pathExists(stale) || ::unlink(stale.c_str()) != 0) break;
    }
    for (std::size_t n = copies.size() + 1;; ++n) {
        const std::string stale = r.folder + "/" + copyName(r.stem, n);
        if (!pathExists(stale) || ::unlink(stale.c_str()) != 0) break;
    }
}

}  // namespace

void impose(const ImposeRequest& request, std::ostream& out, std::ostream& warnings) {
    ImposeRequest r = request;
    r.designs = everyPageApart(request.designs);
    checkRequest(r);
    std::vector<ImposedDesign> designs = loadDesigns(r);
    const std::vector<CopiedFile> copies = copyPdfDesigns(r, designs);
    warnAboutDesigns(designs, warnings);
    const SheetSettings settings;
    const outline::placement placed = placeDesigns(r, designs, settings);
    const std::vector<ImposedSheet> sheets = sheetsOf(r, designs, placed, settings);
    // Nothing is written until every sheet is made.
    std::vector<std::string> texts;
    for (const ImposedSheet& sheet : sheets)
        texts.push_back(imposedSheetText(designs, sheet, settings));
    writeImposition(r, sheets, texts, imposeSummary(r, designs, sheets), copies);
    reportImposition(r, designs, sheets, placed.grid, out);
    for (const CopiedFile& copy : copies)
        out << r.folder << "/" << copy.name << ": the copy of " << printable(copy.source)
            << " that the sheets print from\n";
}

}  // namespace tarnis::cli
