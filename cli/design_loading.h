// A customer's design as one SVG element to place on a sheet: an SVG document as a nested
// viewport, a PNG or JPEG as an embedded image, a PDF's page drawn by poppler into SVG through
// cairo (its vector art stays vector); each page of a PDF is a design of its own. Whatever the
// design, the element covers the rectangle from the origin to its size, in points.
#pragma once

#include <optional>
#include <string>

#include "outline/polygon.h"
#include "sheet_layout.h"
#include "spot_colours.h"

namespace tarnis::cli {

struct LoadedDesign {
    std::string path;  // as given, for messages
    page_size size;    // points
    // One <svg> element with its namespaces, every id in it prefixed so that several designs
    // share a document, and its style sheets applied to its own elements and taken out.
    std::string element;
    // The cut lines the customer drew, stroked in a cut spot colour (spot_colours.h): taken out
    // of `element`, in the design's points. None when the design has none.
    outline::Rings spotCutLines;
    std::string spotName;  // that colour's name as the design gives it
    int page = 0;          // of a PDF, from 1; 0 for the other kinds
    // A PNG or JPEG: the resolution it states (pixels per inch), 0 when it states none and was
    // placed at kDefaultPictureDpi.
    bool raster = false;
    double statedDpi = 0;
};

// Pictures that state no resolution are taken at the resolution print files are made for.
inline constexpr double kDefaultPictureDpi = 300;

// The design drawn `width` points wide, its height in proportion.
void resizeDesign(LoadedDesign& design, double width);

// The design as messages and the summary name it: its file, and of a PDF the page
// ("flyer.pdf page 2").
std::string designName(const LoadedDesign& design);
std::string designName(const std::string& path, int page);

// The design a file holds: for a PDF the page given (from 1), else its first. Throws UserError
// naming the file when it cannot be read as any of the four kinds, is empty or has no size, for
// a page it has not or a page given of another kind, or when a line stroked in one of
// `cutSpots` is not closed.
LoadedDesign loadDesign(const std::string& path, const std::string& idPrefix,
                        std::optional<int> page = std::nullopt,
                        const std::vector<std::string>& cutSpots = defaultCutSpotNames());

// How many pages the file has when it is a PDF, else 0. Throws UserError when it cannot be read.
int pdfPageCount(const std::string& path);

// An SVG document with the namespaces a sheet uses, of the given page size, holding `body`.
std::string sheetDocument(const page_size& page, const std::string& body);
// That document's text before its body, and after it: for a body appended in place.
std::string sheetDocumentStart(const page_size& page);
std::string sheetDocumentEnd();

// A document of the design's size with the design on a layer of its own: what its cut lines are
// made from.
std::string designSheetText(const LoadedDesign& design);

// The sizes of pictures a design may carry, for their size on the page: the pixel counts and the
// resolution the file states (pixels per inch, 0 when it states none).
struct PictureFacts {
    int width = 0, height = 0;
    double dpi = 0;
};
bool pngFacts(const std::string& bytes, PictureFacts& facts);
bool jpegFacts(const std::string& bytes, PictureFacts& facts);

}  // namespace tarnis::cli
