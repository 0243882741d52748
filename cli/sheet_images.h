// The raster images a sheet refers to, fetched and decoded as the renderer will before anything
// is drawn from them, so that an image it could not draw is named instead of left out.
#pragma once

#include "svg_sheet.h"

namespace tarnis::cli {

// The most pixels one raster image of a sheet may have (a 300 dpi photograph of 60 x 90 cm).
inline constexpr double kMaxImagePixels = 64e6;

// Checks every image the sheet refers to; whether there is any. Throws UserError for an image
// that cannot be decoded, one larger than kMaxImagePixels, a linked image that is not a regular
// file in the sheet's folder or below it, or one named by a URL (never fetched).
bool checkImages(const SvgSheet& sheet);

// The image an <image> of the file `file` refers to, as a data: URL that carries it wherever the
// element is copied: a data: URL or a reference to an element as it is, a linked image read under
// the rule checkImages keeps (from the file's folder or below it, never fetched) and decoded.
// Throws UserError naming `where` as checkImages does.
std::string embeddedImage(const std::string& href, const std::string& file,
                          const std::string& where);

// The folder a sheet's linked images are read under: the sheet's own, resolved.
std::string sheetFolderOf(const std::string& sheetName);

// The bytes of an image a sheet refers to by `href` (a data: URL, or a file under `sheetFolder`),
// as checkImages reads them. Throws UserError naming `where`.
std::string imageBytes(const std::string& href, const std::string& sheetFolder,
                       const std::string& where);

}  // namespace tarnis::cli
