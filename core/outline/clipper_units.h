// Rings to and from the polygon library's integer paths. Clipper computes exactly on 64-bit
// integers; at 1,000 units a point (0.35 µm) a 50 m page is 1.4e8 units, inside the range where it
// needs no 128-bit arithmetic, and far finer than any plotter step.
#pragma once

#include <clipper.hpp>

#include "outline/polygon.h"

namespace tarnis::outline {

inline constexpr double kClipperUnitsPerPoint = 1000;

ClipperLib::IntPoint toClipper(const point& p);
point fromClipper(const ClipperLib::IntPoint& p);
ClipperLib::Path toClipper(const Ring& ring);
ClipperLib::Paths toClipper(const Rings& rings);
Ring fromClipper(const ClipperLib::Path& path);
Rings fromClipper(const ClipperLib::Paths& paths);

}  // namespace tarnis::outline
