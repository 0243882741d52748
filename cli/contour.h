// The cut line made from the artwork: the sheet's artwork drawn alone on a transparent page, the
// outline of what it covers traced, grown by the offset and written to the cut layer.
#pragma once

#include <string>

#include <vector>

#include "outline/cut_lines.h"
#include "raster_images.h"
#include "sheet_images.h"
#include "svg_sheet.h"

namespace tarnis::cli {

// How artwork of several parts (lines of text, a logo with a dot apart) is cut: each part on a
// line of its own; one line joining the parts of each top-level object of the artwork (a group,
// an image, a use: a design on a sheet); or one line joining them all (a design alone).
enum class CutParts { separate, joinedPerObject, joined };

struct ContourSettings {
    // How far outside the artwork the cut runs, in points: 0 to kMaxContourOffset.
    double offset = outline::CutLineSettings{}.offset;
    // Covered regions smaller than this, in square points, get no cut line (stray pixels, dust in
    // a scan).
    double minArea = outline::CutLineSettings{}.minArea;
    // The opacity (0 to 1) from which artwork counts for the cut line; ink fainter than it (a
    // shadow, a glow) is printed but cut through.
    double minOpacity = kDefaultMinOpacity;
    RasterTracing raster;

    static constexpr double kDefaultMinOpacity = 0.5;
    CutParts parts = CutParts::separate;
    // Whether a printed part smaller than minArea that no line encloses is refused (a design
    // whose every part is meant to be cut) rather than left uncut (dust on a sheet).
    bool refuseUncutParts = false;
};

// How far fainter ink may reach outside the cut line before it is told: 0.5 mm.
inline constexpr double kFaintInkReach = 0.5 * 72 / 25.4;

inline constexpr double kMaxContourOffset = 50 * 72 / 25.4;  // 50 mm

// The resolution the artwork is drawn at. An anti-aliased edge is found to a fraction of a pixel,
// but a sharp tip (a star's point, a serif) fades below half opacity about a pixel before its
// end: at 600 dpi that is 0.04 mm. Coarser only where a page is so wide that a row would pass the
// renderer's 32,767 pixels.
inline constexpr double kContourDpi = 600;

// The cut lines around everything the sheet draws outside the tool layers (under the plug-in's
// titles and those `tools` names) and the layers the
// commands draw (marks, ticks, guide frame, QR labels), as a renderer draws it: fills, strokes,
// text, and raster images by their own transparency. Page points, y down the page. Throws
// UserError, before anything is drawn, for an image that cannot be decoded, one larger than
// kMaxImagePixels, a linked image that is not a regular file in the sheet's folder or below it,
// or one named by a URL (never fetched); for artwork that covers nothing or whose outline
// would pass the limits of a path; and, with refuseUncutParts, for a small part left outside
// every line, naming where it is. What the user should know of the result goes to `notes`: a
// raster image whose border is opaque (cut as its rectangle), or ink fainter than the minimum
// opacity that reaches more than kFaintInkReach outside the cut line.
outline::Rings cutLinesAroundArtwork(const SvgSheet& sheet, const ContourSettings& settings,
                                     const ToolLayers& tools = {},
                                     std::vector<std::string>* notes = nullptr);

// Throws UserError for a cut line that leaves the page, saying by how much and at which edge: the
// plotter would cut past the paper.
void requireLinesOnPage(const outline::Rings& lines, const SvgSheet& sheet, double offset);

// Throws UserError when the cut layer already holds paths and they are not to be replaced:
// checked before the artwork is drawn.
void requireCutLayerFree(const SvgSheet& sheet, bool replace,
                         std::string_view cutTitle = layer_title::cut);

// The cut lines as closed paths on the cut layer (titled `cutTitle`), which is made when missing. A
// cut layer that already holds paths is refused (UserError naming how many), unless `replace`: then
// whatever it holds gives way to the new lines. The crease layer is never touched.
void writeCutLines(SvgSheet& sheet, const outline::Rings& lines, bool replace,
                   std::string_view cutTitle = layer_title::cut);

}  // namespace tarnis::cli
