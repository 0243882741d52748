// The SVG transform attribute: "translate(10 20) rotate(45, 5, 5) scale(2)" and the rest of its
// small grammar (matrix, translate, scale, rotate, skewX, skewY).
#pragma once

#include <2geom/affine.h>

#include <optional>
#include <string_view>

namespace tarnis::cli {

// The transform that a transform attribute's list describes, in lib2geom's convention (points are
// row vectors: p * result): the last transform of the list applies first. An empty or blank
// attribute is the identity; anything outside the grammar gives nothing.
std::optional<Geom::Affine> parseTransform(std::string_view text);

// The CSS transform property ("rotate(45deg) translate(10px, 5mm)", "none"): lengths in user
// units (CSS pixels) from any absolute unit, angles in deg, rad, grad or turn; bare numbers are
// taken as pixels and degrees, as the attribute's grammar has them. Percentages (of a box the
// cutting job has no use for) and anything else give nothing.
std::optional<Geom::Affine> parseCssTransform(std::string_view text);

// The shortest attribute value that parseTransform reads back as exactly `m`: "" for the identity,
// "scale(sx[,sy])" or "translate(tx[,ty])" where they suffice, otherwise "matrix(a,b,c,d,e,f)".
std::string formatTransform(const Geom::Affine& m);

}  // namespace tarnis::cli
