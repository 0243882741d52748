// The "S" command's reading of an SVG sheet: the job number, the registration marks and the
// paths of the crease and cut layers, through the same core as the plug-in.
#pragma once

#include <string>
#include <vector>

#include "cubic_segments.h"
#include "geometry.h"
#include "sheet_layout.h"
#include "svg_sheet.h"

namespace tarnis::cli {

// One subpath of a tool layer as the host would list it: one path object per subpath.
struct ToolPath {
    std::string where;  // the element it comes from, for messages
    PackedSegments segments;
};

struct SheetJob {
    ToolLayers layers;    // the titles the paths were read from, for messages
    std::string jobName;  // from the topmost QR layer's title; empty without one
    point_list marks;     // centres, y mirrored, top-left first (sortMarkPoints)
    std::vector<ToolPath> crease;
    std::vector<ToolPath> cut;
};

// The centre of each shape on the mark layer (the middle of its bounds, y mirrored), sorted;
// empty when there is no mark layer.
point_list markPoints(const SvgSheet& sheet);

// The cubic segments of every subpath on a tool layer, in paint order; none when the layer is
// missing.
std::vector<ToolPath> toolPaths(const SvgSheet& sheet, std::string_view title);

SheetJob readJob(const SvgSheet& sheet, const ToolLayers& tools = {});

// Throws UserError when the sheet has no registration marks: `tarnis marks` comes first.
void requireMarks(const SheetJob& job, const std::string& sheetName);

// Throws UserError when the job has neither cut nor crease paths, naming the layers the sheet
// has and the likely one: a layer titled like a cut or crease layer that holds paths, or, when no
// layer carries a title at all, the plain SVG it was probably saved as.
void requireSomethingToCut(const SvgSheet& sheet, const SheetJob& job);

// For each tool layer that is missing or empty, a sentence naming the layer that probably holds
// its paths instead ("the layer "Cut" holds 6 closed paths: give --cut-layer Cut, or ..."); none
// when no layer looks like one. With the sheet's job, a tool layer is empty when it gave no
// paths; without, when it has no element at all (its shapes are not walked).
std::vector<std::string> likelyToolLayers(const SvgSheet& sheet, const ToolLayers& tools,
                                          const SheetJob* job = nullptr);

// Throws UserError for a sheet with more than one QR layer: `qr` leaves one, and with more, which
// number names the job file and which the sheet prints cannot be told (a customer's sheet could
// name another customer's job file).
void requireOneJobNumber(const SvgSheet& sheet);

// The job file's text. Throws UserError when the sheet has no marks (as requireMarks), or when a
// mark or a point of a tool path lies where the plotter's coordinates cannot reach (saying which
// element).
std::string jobText(const SheetJob& job, const SheetSettings& settings,
                    const std::string& sheetName);

// Whether a job number can name the job file in a folder: no path separators, not "." or "..".
bool isPlainFileName(const std::string& name);

}  // namespace tarnis::cli
