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

// The shortest attribute value that parseTransform reads back as exactly `m`: "" for the identity,
// "scale(sx[,sy])" or "translate(tx[,ty])" where they suffice, otherwise "matrix(a,b,c,d,e,f)".
std::string formatTransform(const Geom::Affine& m);

}  // namespace tarnis::cli
