/*
 * Turns an SVG sheet into the data of one plotter job, and that job into the text of its file.
 * readJob gathers the job name, mark centres and packed crease and cut curves without judging
 * them; the require functions then throw a UserError for what would make the job useless. jobText
 * calls requireMarks itself, but requireSomethingToCut and requireOneJobNumber are left to the
 * caller. Mark centres are stored with y mirrored, while tool paths keep the host's y until they
 * are flattened, so the two must not be compared directly. The rest words the messages, down to
 * guessing which layer was meant for cutting or creasing.
 */
#include "sheet_job.h"

#include <2geom/bezier-curve.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "cubic_segments.h"
#include "job_text.h"
#include "sheet_drawing.h"
#include "svg_number.h"
#include "text.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

Geom::Point toGeom(const point& p) {
    return {p.x, p.y};
}

// The exact extent of the curves (not of their control points), as the host's bounds are.
std::optional<Geom::Rect> curveBounds(const bezier_list_list& paths) {
    // Starts out empty rather than as a rectangle at the origin, which would pull (0, 0) into the
    // bounds of every shape.
    Geom::OptRect box;
    for (const bezier_list& path : paths) {
        for (const bezier& b : path) {
            // A curve with control points at y 0, 1, 1, 0 only rises to 0.75; bounds taken from
            // the control points would shift the centre that markPoints computes.
            box.unionWith(Geom::CubicBezier(toGeom(b.p0), toGeom(b.p1), toGeom(b.p2), toGeom(b.p3))
                              .boundsExact());
        }
    }
    // Without a single curve there is no extent, and a caller must skip the shape rather than
    // place it somewhere.
    if (!box) return std::nullopt;
    return *box;
}

// Gives one line list per tool path, in the same order, which refuseUnreachable relies on to name
// the path a point belongs to. The flip brings the lines to the mirrored y of the mark centres, so
// that the two can be subtracted.
line_list_list flattened(const std::vector<ToolPath>& paths, const SheetSettings& settings) {
    bezier_list_list curves;
    curves.reserve(paths.size());
    for (const ToolPath& path : paths) curves.push_back(path.segments.unpacked());
    return flipLineLists(flattenBezierLists(curves, settings.curveStep, settings.curveTolerance));
}

// Judges the offset from the origin, not the position on the page: a point far down the sheet is
// fine as long as it is near enough to the first mark.
bool reachable(const point& p, const point& origin) {
    return plotterCoordinate(p.y - origin.y) && plotterCoordinate(p.x - origin.x);
}

// Rounds to a thousandth of a millimetre for messages: 100 points are 35.2777... mm and read as
// 35.278.
std::string millimetres(double points) {
    return formatNumber(std::round(pointsToMm(points) * 1000) / 1000);
}

// What is wrong with the marks, for the sentence that refuses them.
std::string markFaultDetail(const MarkFault& fault) {
    // Indexed by the fault's corner number, so the order here has to stay in step with the
    // numbering markRectangleFault uses.
    static const char* const kCorners[] = {"top-left", "top-right", "bottom-left", "bottom-right"};
    const auto oneDecimal = [](double mm) { return formatNumber(std::round(mm * 10) / 10); };
    switch (fault.kind) {
        case MarkFault::Kind::Count:
            return fault.count == 1 ? "there is only one"
                                    : "there are " + std::to_string(fault.count) + ", not four";
        case MarkFault::Kind::NotANumber:
            return "a mark's position is not a number";
        case MarkFault::Kind::CornerMissing:
            return std::string("none lies near the ") + kCorners[fault.corner] + " corner";
        case MarkFault::Kind::OffCorner:
            return "one lies " + oneDecimal(fault.millimetres) + " mm from where the others put it";
        case MarkFault::Kind::TooClose:
            return "two stand only " + oneDecimal(fault.millimetres) + " mm apart";
    }
    // The switch has no default, so that a compiler can warn about a new kind left out of it; this
    // line covers a value outside the enumerators.
    return "";
}

// The first tool path with a point the plotter cannot reach, named for the user.
void refuseUnreachable(const std::vector<ToolPath>& paths, const line_list_list& lines,
                       const point& origin, std::string_view layerTitle) {
    // The index is shared: lines[i] must be the flattened form of paths[i]. Returns quietly when
    // every point can be reached, which leaves the caller to report the refusal in general terms.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (const line& l : lines[i]) {
            for (const point& p : {l.start, l.end}) {
                if (reachable(p, origin)) continue;
                throw UserError(paths[i].where + " on layer " + std::string(layerTitle) +
                                " has a point the plotter cannot reach: " +
                                millimetres(p.x - origin.x) + " mm right and " +
                                millimetres(p.y - origin.y) + " mm down from the top-left mark");
            }
        }
    }
}

// Words that shops and editors use in the titles of their cut and crease layers, compared with
// the title in lower case without spaces, hyphens and underscores.
const std::vector<std::string_view> kCutWords = {
    "cut",
    "contour",
    "die",
    "schnitt",
    "schneid",
    "decoupe",
    "d\xC3\xA9"
    "coupe",
    "corte",
    "taglio",
    "\xE5\x88\x87" /* 切 */,
    "\xE3\x82\xAB\xE3\x83\x83\xE3\x83\x88" /* カット */};
const std::vector<std::string_view> kCreaseWords = {
    "crease",      "score", "fold", "rill", "falz", "\xE5\x8E\x8B\xE7\x97\x95" /* 压痕 */,
    "\xE6\x8A\x98" /* 折 */};

bool titledLike(std::string_view title, const std::vector<std::string_view>& words) {
    std::string folded;
    for (const char c : lowerCase(title))
        if (c != ' ' && c != '-' && c != '_') folded += c;
    return std::any_of(words.begin(), words.end(), [&folded](std::string_view word) {
        return folded.find(word) != std::string::npos;
    });
}

// The layers the program draws, and the tool layers themselves: never the likely other one.
bool isProgramLayer(const std::string& title, const ToolLayers& tools) {
    // Compares exactly, both with the built-in titles and with the ones the user chose. A layer
    // titled like a tool layer but in other letter case therefore remains a candidate for the
    // suggestion.
    return title == layer_title::marks || title == layer_title::assist ||
           title == layer_title::extra || isQrLayerTitle(title) || title == tools.cut ||
           title == tools.crease || title == layer_title::cut || title == layer_title::crease;
}

// Whether a layer's group carries a title of its own (an editor's label or layer name), rather
// than only an id: a plain SVG export keeps ids alone.
bool carriesTitle(const pugi::xml_node& group) {
    // Any namespace prefix counts, as in "inkscape:label". The length test asks for at least one
    // character before ":label".
    for (const pugi::xml_attribute& attribute : group.attributes()) {
        const std::string_view name = attribute.name();
        if (name == "data-name" || (name.size() > 6 && name.substr(name.size() - 6) == ":label"))
            return true;
    }
    return false;
}

struct PathCount {
    std::size_t closed = 0;
    std::size_t open = 0;
};

// The subpaths on a layer; a layer whose shapes cannot all be read counts those before the first
// that cannot.
PathCount pathsOn(const SvgSheet& sheet, const SheetLayer& layer) {
    PathCount count;
    try {
        for (const PlacedShape& shape : sheet.shapesOn(layer)) {
            for (const Geom::Path& path : shape.outline) {
                if (path.empty()) continue;
                // A subpath drawn back to its exact starting point counts as closed even without a
                // closing command.
                if (path.closed() || path.initialPoint() == path.finalPoint())
                    ++count.closed;
                else
                    ++count.open;
            }
        }
    } catch (const UserError&) {
    }
    // A UserError only ends the count, since a failure here must not displace the message the
    // count is meant for. Other exceptions pass through.
    return count;
}

std::string counted(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Six closed paths read "6 closed paths"; four closed and two open read "6 paths (4 closed)".
// likelyToolLayers skips a layer with neither, so "0 closed paths" does not reach its sentences.
std::string described(const PathCount& count) {
    if (count.open == 0) return counted(count.closed, "closed path");
    if (count.closed == 0) return counted(count.open, "open path");
    return counted(count.closed + count.open, "path") + " (" + std::to_string(count.closed) +
           " closed)";
}

// A title as it would be typed in a shell: quoted when it holds anything but letters, digits and
// the harmless punctuation.
std::string shellWord(const std::string& title) {
    // Bytes from 0x80 up belong to UTF-8 characters and need no quoting. An empty title is not
    // plain: it has to become '' to remain a word at all.
    const bool plain = !title.empty() && std::all_of(title.begin(), title.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80 ||
               std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' ||
               c == ':' || c == '/';
    });
    if (plain) return title;
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : title) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The layers' titles, bottom first, as a list for a message.
std::string listed(const std::vector<SheetLayer>& layers) {
    // Keeps the message short on sheets with many layers: of ten, eight are named, followed by
    // "and 2 more".
    constexpr std::size_t kShown = 8;
    std::string text;
    for (std::size_t i = 0; i < layers.size() && i < kShown; ++i)
        text += (i == 0 ? "\"" : ", \"") + printable(layers[i].title) + "\"";
    if (layers.size() > kShown) text += " and " + std::to_string(layers.size() - kShown) + " more";
    return text;
}

}  // namespace

point_list markPoints(const SvgSheet& sheet) {
    point_list centres;
    const std::optional<SheetLayer> layer = sheet.layer(layer_title::marks);
    if (!layer) return centres;
    for (const PlacedShape& shape : sheet.shapesOn(*layer)) {
        const std::optional<Geom::Rect> bounds =
            curveBounds(cubicSegments(shape.outline, arcTolerance()));
        if (!bounds) continue;
        // lib2geom's top() is the smaller y and bottom() the larger, hence the swap below. A mark
        // spanning x 10 to 20 and y -40 to -30 gets the centre (15, 35).
        const double left = bounds->left(), right = bounds->right();
        const double top = bounds->bottom(), bottom = bounds->top();  // host y grows upward
        centres.push_back({(left + right) / 2, -((top + bottom) / 2)});
    }
    // The sorting matters beyond neatness: jobText takes the first centre as the origin from which
    // reach is measured.
    return sortMarkPoints(centres);
}

std::vector<ToolPath> toolPaths(const SvgSheet& sheet, std::string_view title) {
    std::vector<ToolPath> paths;
    const std::optional<SheetLayer> layer = sheet.layer(title);
    if (!layer) return paths;
    // Each shape's outline is packed as soon as it is read: a long roll's cut layer, held as
    // lib2geom curves, would take several times the room.
    sheet.forEachShapeOn(*layer, [&paths](PlacedShape&& shape) {
        // A compound shape yields several tool paths that share one `where`, so a message names
        // the element and not the subpath.
        for (const Geom::Path& subpath : shape.outline)
            paths.push_back({shape.where, PackedSegments(cubicSegments(subpath, arcTolerance()))});
    });
    // The list lives as long as the job, so the spare capacity left from growing it is given back.
    paths.shrink_to_fit();
    return paths;
}

// Missing layers are no error here: they leave the name, marks or paths empty for the require
// functions to report. The tool titles are kept in the job so that later messages name the layers
// really read.
SheetJob readJob(const SvgSheet& sheet, const ToolLayers& tools) {
    SheetJob job;
    job.layers = tools;
    if (const std::optional<SheetLayer> qr = sheet.qrLayer())
        job.jobName = jobNameFromTitle(qr->title);
    job.marks = markPoints(sheet);
    job.crease = toolPaths(sheet, tools.crease);
    job.cut = toolPaths(sheet, tools.cut);
    return job;
}

std::string jobText(const SheetJob& job, const SheetSettings& settings,
                    const std::string& sheetName) {
    // Must come first: the code below takes the front of the marks, which is undefined for an
    // empty list.
    requireMarks(job, sheetName);
    JobTextWriter writer(job.jobName, job.marks, settings.curveStep, settings.curveTolerance);
    for (const ToolPath& path : job.crease) writer.addCreasePath(path.segments.unpacked());
    for (const ToolPath& path : job.cut) writer.addCutPath(path.segments.unpacked());
    // An empty result means the writer refused the job. Only then is the cost of flattening once
    // more paid, to find a point to blame.
    if (const std::optional<JobText> text = writer.finish()) return text->str();

    // Refused: flatten again, only now, to name what the plotter cannot reach.
    const point& first = job.marks.front();
    // Marks are checked before paths, because all offsets are measured from the first one. It is
    // also compared with itself: the offset is 0 for a real position but not a number if the mark
    // has none.
    for (const point& mark : job.marks) {
        if (!reachable(mark, first))
            throw UserError(
                sheetName + ": the marks on layer " + std::string(layer_title::marks) +
                " are too far apart, or not at numbers, for the plotter: run `tarnis marks` again");
    }
    refuseUnreachable(job.crease, flattened(job.crease, settings), first, job.layers.crease);
    refuseUnreachable(job.cut, flattened(job.cut, settings), first, job.layers.cut);
    // Reached when the writer refused the job although no mark or path point turned out to be
    // unreachable.
    throw UserError(sheetName + ": the plotter cannot take this job");
}

void requireMarks(const SheetJob& job, const std::string& sheetName) {
    if (job.marks.empty())
        throw UserError(sheetName + " has no registration marks (no shapes on a layer titled " +
                        std::string(layer_title::marks) + "): run `tarnis marks` first");
    // The empty case is handled above with its own advice, so a count fault here concerns a sheet
    // that does have some marks.
    if (const std::optional<MarkFault> fault = markRectangleFault(job.marks))
        throw UserError(
            sheetName + ": the registration marks on layer " + std::string(layer_title::marks) +
            " do not form a rectangle (" + markFaultDetail(*fault) +
            "), so the plotter would align to the wrong mark: run `tarnis marks` again");
}

void requireSomethingToCut(const SvgSheet& sheet, const SheetJob& job) {
    // One kind of path is enough: a job that only creases, or only cuts, passes.
    if (!job.cut.empty() || !job.crease.empty()) return;
    const ToolLayers& tools = job.layers;
    const bool hasCut = sheet.layer(tools.cut).has_value();
    const bool hasCrease = sheet.layer(tools.crease).has_value();
    std::string text = sheet.name() + ": no cut or crease paths: ";
    if (!hasCut && !hasCrease)
        text += "the sheet has no layer titled " + tools.cut + " or " + tools.crease;
    else if (!hasCut)
        text +=
            "the sheet has no layer titled " + tools.cut + ", and " + tools.crease + " is empty";
    else if (!hasCrease)
        text += tools.cut + " is empty, and the sheet has no layer titled " + tools.crease;
    else
        text += "the layers " + tools.cut + " and " + tools.crease + " are empty";

    // Handing over the job makes "empty" mean the same as above: a tool layer that gave no paths,
    // even if it holds other elements.
    const std::vector<std::string> likely = likelyToolLayers(sheet, tools, &job);
    if (!likely.empty()) {
        for (const std::string& sentence : likely) text += "; " + sentence;
        throw UserError(text);
    }
    const std::vector<SheetLayer> layers = sheet.layers();
    // A single layer with a label of its own rules out the plain SVG explanation, as does finding
    // either tool layer.
    if (!hasCut && !hasCrease &&
        std::none_of(layers.begin(), layers.end(),
                     [](const SheetLayer& layer) { return carriesTitle(layer.node); }))
        throw UserError(text + " (its layers have no titles, only the ids " + listed(layers) +
                        "): saved as plain SVG? Save it as Inkscape SVG, which keeps the layer "
                        "names");
    throw UserError(text + " (its layers: " + listed(layers) +
                    "): draw the paths to cut on a layer "
                    "titled " +
                    tools.cut + " and those to crease on one titled " + tools.crease +
                    ", or name your layers with --cut-layer and --crease-layer");
}

std::vector<std::string> likelyToolLayers(const SvgSheet& sheet, const ToolLayers& tools,
                                          const SheetJob* job) {
    // Holds references to the caller's titles and the word lists, so a Tool must not outlive the
    // call.
    struct Tool {
        const std::string& title;
        const std::vector<std::string_view>& words;
        const char* option;
        const std::vector<ToolPath>* paths;  // as read, when they were
    };
    std::vector<std::string> sentences;
    const std::vector<SheetLayer> layers = sheet.layers();
    for (const Tool& tool :
         {Tool{tools.cut, kCutWords, "--cut-layer", job ? &job->cut : nullptr},
          Tool{tools.crease, kCreaseWords, "--crease-layer", job ? &job->crease : nullptr}}) {
        const std::optional<SheetLayer> own = sheet.layer(tool.title);
        // Without the paths, a layer with any element in it is taken to hold some: its shapes
        // are not walked for a sentence.
        const auto isElement = [](const pugi::xml_node& node) {
            return node.type() == pugi::node_element;
        };
        // A missing layer holds nothing. For one with just a text element the answer depends on
        // the job: with it the layer counts as empty and a replacement is sought, without it the
        // layer is taken as filled.
        const bool holdsPaths =
            own && (tool.paths ? !tool.paths->empty() : bool(own->node.find_child(isElement)));
        if (holdsPaths) continue;
        // Layers are listed bottom first, so walking backwards prefers the topmost match. Matches
        // without paths are passed over, and the first with some ends the search, giving at most
        // one sentence per tool.
        for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
            if (isProgramLayer(layer->title, tools) || !titledLike(layer->title, tool.words))
                continue;
            const PathCount count = pathsOn(sheet, *layer);
            if (count.closed + count.open == 0) continue;
            // The wording follows `own`: an empty tool layer can receive the paths, while a
            // missing one is best made by renaming. A layer "Die Line" is offered as --cut-layer
            // 'Die Line', quoted for the shell.
            sentences.push_back(
                "the layer \"" + printable(layer->title) + "\" holds " + described(count) +
                ": give " + tool.option + " " + printable(shellWord(layer->title)) +
                (own ? ", or move its paths onto " : ", or rename it ") + tool.title);
            break;
        }
    }
    return sentences;
}

void requireOneJobNumber(const SvgSheet& sheet) {
    const std::vector<SheetLayer> qr = qrLayers(sheet);
    // No QR layer at all is accepted. With three or more, the message gives the full count but
    // names just the first two.
    if (qr.size() > 1)
        throw UserError(sheet.name() + " has " + std::to_string(qr.size()) + " QR layers (titled " +
                        qr[0].title + " and " + qr[1].title +
                        "): one job number per sheet; run `tarnis qr` to give it a new one");
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Walks the whole string, embedded NUL included, since a C file function would end the name
    // there. Dots inside a name are fine: "a..b" passes.
    for (const char c : name)
        if (c == '/' || c == '\0' || c == '\\') return false;
    return true;
}

}  // namespace tarnis::cli
