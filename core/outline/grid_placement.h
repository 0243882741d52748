// The baseline that placement by outline is measured against, and one of the search's candidates:
// a grid of bounding boxes.
#pragma once

#include "outline/placement.h"

namespace tarnis::outline {

// Each design's bounding box (its outline's, the gap between boxes) repeated in rows from the
// top-left, design after design, cells that meet a keep-out zone's box left empty, upright or a
// quarter turn (when turns allow), whichever gives more copies on an empty sheet. Throws
// design_does_not_fit for a design whose box fits no cell of an empty sheet.
placement placeOnGrid(const std::vector<design_outline>& designs, const sheet_area& area,
                      const placement_settings& settings);

}  // namespace tarnis::outline
