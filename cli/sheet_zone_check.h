// Whether a sheet leaves clear what the plotter reads and the commands draw: its artwork and its
// cut and crease lines kept out of the zones `impose` keeps clear (outline::usableArea) and inside
// the rectangle the plotter reaches between the marks' centres.
#pragma once

#include <string>
#include <vector>

#include "sheet_job.h"
#include "sheet_layout.h"
#include "svg_sheet.h"

namespace tarnis::cli {

// What lies where the marks need the sheet clear, a sentence each ("sheet.svg:12: <path id="a">,
// a cut line, lies in the zone the plotter's sensor reads around the top-left mark (at 9.5,
// 10 mm)"); none on a clear sheet. The artwork is judged by what the renderer draws of it.
std::vector<std::string> coveredZones(const SvgSheet& sheet, const SheetJob& job,
                                      const SheetSettings& settings, const ToolLayers& tools);

// Throws UserError with the first sentence of coveredZones, how many more there are, and
// `advice` (what to do instead), for a sheet that covers any zone.
void refuseCoveredZones(const SvgSheet& sheet, const SheetJob& job, const SheetSettings& settings,
                        const ToolLayers& tools, const std::string& advice);

}  // namespace tarnis::cli
