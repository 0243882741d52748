// Two ways to fill a ring's shallow dents, for two purposes. Both only move the ring outwards; they
// differ in what they measure against `depth`.
//
// withShallowCornersCut looks at one corner at a time: a reflex corner goes when it lies within
// `depth` of the line joining its two neighbours, again and again until none does, so that a
// gentle dent made of many such corners goes whole, however deep. Cheap, exact on the polygon
// library's integer grid, and for a ring that is about to be cut into convex pieces: each dent
// left would cost a piece.
//
// withShallowDentsBridged looks at whole dents: a run of concave points goes when the chord that
// replaces it passes every one of them within `depth`, so that the ring moves by at most `depth`.
// For an outline traced from pixels, whose edges waver by a fraction of a pixel over many points:
// without the wavers it grows into a cut line that turns no faster than the offset's own circle,
// while a real concave corner or curve is kept (a curve as chords that far from it).
#pragma once

#include "outline/polygon.h"

namespace tarnis::outline {

// The ring (either way round) with every reflex corner cut off that lies within `depth` points of
// the line joining its neighbours: the ring only grows, by thin triangles.
Ring withShallowCornersCut(const Ring& ring, double depth);

// A clockwise ring (on the page, y down) with its concave points left out wherever the line that
// replaces them stays within `depth` points of every point it passes.
Ring withShallowDentsBridged(const Ring& ring, double depth);

}  // namespace tarnis::outline
