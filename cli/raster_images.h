// Raster pictures as customers save them: turned upright as their EXIF orientation says, and,
// for tracing the cut line only, their background taken away or their opaque border told.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnis::cli {

// The EXIF orientation a JPEG (APP1) or a PNG (eXIf) states: 1 to 8, 1 when it states none.
int exifOrientation(const std::string& bytes);

// The picture's pixels turned as `orientation` says, as a PNG (which states no orientation, so
// that every renderer draws it upright). Throws UserError naming `name` when it cannot be decoded.
std::string uprightPng(const std::string& bytes, int orientation, const std::string& name);

// A colour as --remove-background takes it: "white", "black" or "#rrggbb" / "#rgb".
struct RgbColour {
    unsigned char red = 0, green = 0, blue = 0;
};
std::optional<RgbColour> parseColour(const std::string& text);

// How the raster images of the artwork count for the cut line.
struct RasterTracing {
    // Pixels of this colour connected to the image's border count as transparent.
    std::optional<RgbColour> removeBackground;
};

// The artwork document as the cut line is traced from it: each raster image whose border is
// entirely opaque is named in `notes` (its cut line is its rectangle), or, with a background to
// remove, replaced by its pixels with that background made transparent. `sheetName` is the sheet
// the artwork comes from (its images are read as checkImages reads them); images embedded in it
// are named by it, linked ones by their link.
std::string artworkForTracing(const std::string& artworkText, const std::string& sheetName,
                              const RasterTracing& tracing, std::vector<std::string>& notes);

}  // namespace tarnis::cli
