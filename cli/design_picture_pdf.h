// A PNG or JPEG alone on a PDF page, its pixels embedded as they are: never drawn through an
// intermediate picture, so never resampled (a JPEG keeps its own compressed bytes).
#pragma once

#include <string>

#include "sheet_layout.h"

namespace tarnis::cli {

// One page of `size` points with the picture stretched over it. Throws UserError naming `name`
// when the picture cannot be decoded.
std::string picturePdf(const std::string& bytes, const page_size& size, const std::string& name);

}  // namespace tarnis::cli
