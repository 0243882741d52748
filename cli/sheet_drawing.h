// The "M" and "Q" commands on an SVG sheet: the numbers of the shared sheet layout written as
// ordinary, editable SVG elements on their layers.
#pragma once

#include <string>
#include <vector>

#include "sheet_layout.h"
#include "svg_sheet.h"

namespace tarnis::cli {

// As "M": the orientation ticks, the guide frame (one path of twenty lines) and the four marks,
// each on its layer, emptied first or made new; then the cut and crease layers made where the
// sheet has none of their titles. The drawing layers end locked. Returns the titles of the tool
// layers it made (empty ones), cut first. Throws UserError for a page too small for the marks.
std::vector<std::string> drawMarksAndGuides(SvgSheet& sheet, const SheetSettings& settings,
                                            const ToolLayers& tools = {});

// Throws UserError for a page too small for the marks, naming the smallest page they fit: the
// check drawMarksAndGuides makes first, for a verb that has more to check before it draws.
void requirePageForMarks(const SvgSheet& sheet, const SheetSettings& settings);

// The smallest page on which the marks form a rectangle that `cut` and the plug-in's S accept
// (the mark insets and the shortest side the plotter takes, up to a tenth of a millimetre).
// drawMarksAndGuides refuses a smaller page, naming this one, before it changes the sheet.
page_size smallestMarkedPage(const SheetSettings& settings);

// The layers whose titles start with the QR layer's prefix, bottom first.
std::vector<SheetLayer> qrLayers(const SvgSheet& sheet);

// As "Q" once the number is issued: every QR layer replaced by a new one titled "二维码:"
// followed by the number, holding the QR code of the number and the number as text under it.
// Throws UserError, before changing the sheet, when the number cannot be encoded.
void drawQrLabel(SvgSheet& sheet, const SheetSettings& settings, const std::string& number);

// The marks, ticks, guide frame and QR label print as these functions draw them, whatever the
// sheet's own style sheets say: throws UserError, naming the first rule, for a sheet whose style
// sheets hold a rule that would reach any of them (matching one of their elements, their layer
// or the root). Checked on a copy with the marks and a QR label drawn, so that a verb can refuse
// before it writes anything or issues a number.
void refuseStyleRulesOverDrawnLayers(const SvgSheet& sheet, const SheetSettings& settings,
                                     const ToolLayers& tools = {});

// A colour for the screen and the printer's driver: the four-colour record without a profile,
// "#rrggbb".
std::string rgbHex(const cmyk& colour);

}  // namespace tarnis::cli
