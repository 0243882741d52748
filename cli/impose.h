// "impose": customers' designs, each with a count, placed by their cut lines on as few sheets
// (or as little roll) as the placement finds, written as sheets ready for `tarnis run`.
#pragma once

#include <cstdint>

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contour.h"
#include "outline/placement.h"
#include "sheet_layout.h"
#include "spot_colours.h"

namespace tarnis::cli {

// A sheet size as the command line names it: A4, A3, SRA3, "320x450mm", or a roll whose length
// is given in metres ("1370mm x 5m").
struct SheetSize {
    std::string name;  // as given
    page_size page;
    bool roll = false;
};
std::optional<SheetSize> parseSheetSize(std::string_view text);

// "logo.png:200" as the file and its count; a file without a count is one copy. "flyer.pdf#2:50"
// chooses a PDF's page 2; without a page every page is a design with that count. "@WIDTH" at the
// end ("logo.png:200@80mm") gives the width it is printed at. Throws UserError for a count that
// is no whole number from 1 to kMaxCopies, a page that is none, or a width that is no length.
struct DesignArgument {
    std::string path;
    int copies = 1;
    std::optional<int> page;      // from 1
    std::optional<double> width;  // points
};
inline constexpr int kMaxCopies = 100000;
DesignArgument parseDesignArgument(const std::string& text);

// What the command line asks for; what it does not give takes the defaults of the cut line and
// of the placement.
struct ImposeRequest {
    std::vector<DesignArgument> designs;
    SheetSize sheet;
    std::string folder;
    double gap = outline::placement_settings{}.gap;
    double offset = ContourSettings{}.offset;
    double minArea = ContourSettings{}.minArea;
    CutParts parts = CutParts::joined;
    double margin = mmToPoints(5);
    int turns = outline::placement_settings{}.turns;
    // The improvement's budget, in the work it counts (outline::placement_settings::effort).
    std::uint64_t effort = outline::placement_settings::kDefaultEffort;
    std::uint64_t seed = outline::placement_settings{}.seed;
    std::string stem = "sheet";
    // The spot colours whose strokes are a design's own cut lines.
    std::vector<std::string> cutSpots = defaultCutSpotNames();
    double minOpacity = ContourSettings::kDefaultMinOpacity;
    std::optional<RgbColour> removeBackground;
    bool force = false;
    bool help = false;
};

// The verb's arguments (its name first). Throws UsageError.
ImposeRequest parseImposeRequest(const std::vector<std::string>& arguments);

// Places the copies and writes the sheets and the summary into the request's folder, all of them
// or none; reports them to `out`, and what a design prints other than its customer made it (a
// font substituted, artwork clipped at its page edge) to `warnings`. Throws UserError.
void impose(const ImposeRequest& request, std::ostream& out, std::ostream& warnings);

}  // namespace tarnis::cli
