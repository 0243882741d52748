/*
 * Turns SVG text into a sheet with a page size in points and its top-level groups as layers, gives
 * out the outlines on a layer, edits layers in the tree and writes the tree back as text. fromFile
 * hands over to fromText, which parses, checks the root, sets the element prefix and has readPage
 * work out the page and the user-to-page map. shapesOn applies that map to what it reads;
 * newDrawingLayer writes its inverse on the layers it makes. Layer lists are read from the tree at
 * each call, so edits show at once. The source text stays beside the tree for messages and saving.
 */
#include "svg_sheet.h"

#include <2geom/transforms.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "svg_shapes.h"
#include "svg_transform.h"
#include "svg_units.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// How deep uses may refer to uses; deeper is taken for a loop.
constexpr int kMaxUseDepth = 32;

// Whitespace between elements is kept as text nodes, so the user's line breaks survive a save;
// removeLayer and appendToLayer also look for these nodes.
constexpr unsigned int kParseOptions = pugi::parse_full | pugi::parse_ws_pcdata;

// An empty string counts as blank.
bool isBlankText(const char* text) {
    for (; *text != '\0'; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    return true;
}

// "line:column" of a byte offset, both counted from 1, or "" for an offset outside the text, such
// as the negative one pugixml gives a node it did not parse. In "a\nbc", offset 3 is the "c": one
// line break lies before it and its line starts at offset 2, so the result is "2:2". Columns count
// bytes, not characters.
std::string lineAndColumn(const std::string& text, std::ptrdiff_t offset) {
    if (offset < 0 || static_cast<std::size_t>(offset) > text.size()) return "";
    const auto end = text.begin() + offset;
    const long line = 1 + std::count(text.begin(), end, '\n');
    // The base of the reverse iterator is the position just after the line break found, or the
    // start of the text when there is none.
    const auto lineStart = std::find(std::make_reverse_iterator(end), text.rend(), '\n').base();
    return std::to_string(line) + ":" + std::to_string(end - lineStart + 1);
}

// "P" when the element declares xmlns:P="uri", searched from the root only (where editors put
// their declarations).
std::optional<std::string> declaredPrefix(const pugi::xml_node& root, const char* uri) {
    for (const pugi::xml_attribute& attribute : root.attributes()) {
        const std::string_view name = attribute.name();
        if (name.substr(0, 6) == "xmlns:" && std::string_view(attribute.value()) == uri)
            return std::string(name.substr(6));
    }
    return std::nullopt;
}

// The element's name without the document's SVG prefix; "" for an element of another namespace.
std::string_view localName(const pugi::xml_node& node, const std::string& svgPrefix) {
    if (node.type() != pugi::node_element) return "";
    const std::string_view name = node.name();
    // svgPrefix carries its colon ("svg:"). Without a prefix, a name holding any colon belongs to
    // another namespace. The view points into the node's own name, so it must not outlive the
    // node.
    if (svgPrefix.empty()) return name.find(':') == std::string_view::npos ? name : "";
    if (name.substr(0, svgPrefix.size()) != svgPrefix) return "";
    return name.substr(svgPrefix.size());
}

struct LayerNames {
    std::string svgPrefix;
    std::string groupmode;  // "inkscape:groupmode", with the document's own prefix
    std::string label;
};

// Lists the groups directly under the root in document order, which is paint order: the last one
// is on top. Nested groups are not layers. The title is the editor's label where the group is
// marked as a layer and has one, otherwise its id, which may be "".
std::vector<SheetLayer> topLevelLayers(const pugi::xml_node& root, const LayerNames& names) {
    std::vector<SheetLayer> layers;
    for (const pugi::xml_node& child : root.children()) {
        if (localName(child, names.svgPrefix) != "g") continue;
        const pugi::xml_attribute label = child.attribute(names.label.c_str());
        const bool editorLayer =
            std::string_view(child.attribute(names.groupmode.c_str()).value()) == "layer";
        layers.push_back(
            {child, editorLayer && label ? label.value() : child.attribute("id").value()});
    }
    return layers;
}

// A length in points. A missing, unreadable or percentage value gives nothing, because a
// percentage has no page to refer to here; readPage then falls back to the viewBox.
std::optional<double> pageLength(const pugi::xml_node& root, const char* name) {
    const pugi::xml_attribute attribute = root.attribute(name);
    if (!attribute) return std::nullopt;
    const std::optional<Length> length = parseLength(attribute.value());
    if (!length || length->unit == LengthUnit::percent) return std::nullopt;
    return lengthInPoints(*length);
}

struct ViewBox {
    double x = 0, y = 0, width = 0, height = 0;
};

// Expects exactly four numbers, apart by spaces or commas, as in "0 0 210 297". The sizes are not
// checked here: readPage rejects zero, negative and infinite ones.
std::optional<ViewBox> parseViewBox(std::string_view text) {
    double numbers[4];
    for (double& number : numbers) {
        while (!text.empty() &&
               (text.front() == ' ' || text.front() == ',' || text.front() == '\t' ||
                text.front() == '\n' || text.front() == '\r'))
            text.remove_prefix(1);
        // takeNumber removes what it has read from the front of text, which moves the loop on to
        // the next number.
        const std::optional<double> value = takeNumber(text);
        if (!value) return std::nullopt;
        number = *value;
    }
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.empty()) return std::nullopt;
    return ViewBox{numbers[0], numbers[1], numbers[2], numbers[3]};
}

// preserveAspectRatio: "none", or the alignment ("xMidYMid" by default) and "meet" or "slice".
struct AspectRatio {
    bool none = false;
    double alignX = 0.5, alignY = 0.5;
    bool slice = false;
};

// An empty or missing attribute gives the defaults: centred, "meet". A leading "defer" is skipped,
// but an alignment must follow it. Words left over at the end make the value invalid.
std::optional<AspectRatio> parseAspectRatio(std::string_view text) {
    std::istringstream words{std::string(text)};
    std::string word;
    AspectRatio ratio;
    if (!(words >> word)) return ratio;
    if (word == "defer" && !(words >> word)) return std::nullopt;
    if (word == "none") {
        ratio.none = true;
    } else {
        // The alignment has a fixed shape of eight characters: in "xMidYMax", "Mid" starts at 1
        // and "Max" at 5, giving alignX 0.5 and alignY 1.
        if (word.size() != 8 || word[0] != 'x' || word[4] != 'Y') return std::nullopt;
        auto align = [](std::string_view part) -> std::optional<double> {
            if (part == "Min") return 0.0;
            if (part == "Mid") return 0.5;
            if (part == "Max") return 1.0;
            return std::nullopt;
        };
        const std::optional<double> x = align(std::string_view(word).substr(1, 3));
        const std::optional<double> y = align(std::string_view(word).substr(5, 3));
        if (!x || !y) return std::nullopt;
        ratio.alignX = *x;
        ratio.alignY = *y;
    }
    if (words >> word) {
        if (word != "meet" && word != "slice") return std::nullopt;
        ratio.slice = word == "slice";
    }
    if (words >> word) return std::nullopt;
    return ratio;
}

// Gives the stem of a new layer's id; uniqueId adds a number when it is taken. Titles the program
// does not know share the stem "layer".
std::string titleToIdBase(std::string_view title) {
    if (title == layer_title::marks) return "tarnis-marks";
    if (title == layer_title::assist) return "tarnis-assist";
    if (title == layer_title::extra) return "tarnis-extra";
    if (title == layer_title::cut) return "tarnis-cut";
    if (title == layer_title::crease) return "tarnis-crease";
    if (isQrLayerTitle(title)) return "tarnis-qr";
    return "layer";
}

std::string_view trimmedText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// In a style attribute ("fill:none;display:none"), sets `property` to `to` where it is `from`.
void replaceStyleValue(pugi::xml_node node, std::string_view property, std::string_view from,
                       std::string_view to) {
    // The view points into the attribute's own value, so the new text is built apart and set after
    // the loop, and only if a declaration matched. Other declarations are copied character for
    // character: "fill:none;display:none" becomes "fill:none;display:inline", with the first
    // "none" untouched because its property differs.
    const std::string_view style = node.attribute("style").value();
    std::string result;
    bool changed = false;
    for (std::size_t start = 0; start < style.size();) {
        const std::size_t end = std::min(style.find(';', start), style.size());
        const std::string_view declaration = style.substr(start, end - start);
        const std::size_t colon = declaration.find(':');
        if (start > 0) result += ';';
        if (colon != std::string_view::npos &&
            trimmedText(declaration.substr(0, colon)) == property &&
            trimmedText(declaration.substr(colon + 1)) == from) {
            result += std::string(property) + ":" + std::string(to);
            changed = true;
        } else {
            result += declaration;
        }
        start = end + 1;
    }
    if (changed) node.attribute("style").set_value(result.c_str());
}

}  // namespace

// The document sits on the heap so that moving a sheet leaves it where it is, and root_ and the
// nodes handed out to callers stay valid.
SvgSheet::SvgSheet() : document_(std::make_unique<pugi::xml_document>()) {}
SvgSheet::SvgSheet(SvgSheet&&) noexcept = default;
SvgSheet& SvgSheet::operator=(SvgSheet&&) noexcept = default;
SvgSheet::~SvgSheet() = default;

SvgSheet SvgSheet::fromFile(const std::string& path) {
    // Binary mode keeps the line endings and the byte offsets as they are in the file;
    // textWithRoot copies parts of this text back out.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UserError("cannot read " + path + ": no such file, or not readable");
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) throw UserError("cannot read " + path);
    return fromText(text.str(), path);
}

// Builds the sheet in a fixed order: name_ and source_ first, since the error messages use them,
// then root_ and svgPrefix_, which layers() needs. A sheet that is returned has a valid page and
// at least one layer.
SvgSheet SvgSheet::fromText(std::string text, std::string name) {
    SvgSheet sheet;
    sheet.name_ = std::move(name);
    sheet.source_ = std::move(text);
    // load_buffer parses a copy, so source_ keeps the original bytes.
    const pugi::xml_parse_result parsed = sheet.document_->load_buffer(
        sheet.source_.data(), sheet.source_.size(), kParseOptions, pugi::encoding_auto);
    // Offsets in the parsed text match source_ only when no conversion took place; textWithRoot
    // relies on this flag.
    sheet.utf8_ = parsed.encoding == pugi::encoding_utf8;
    if (!parsed)
        throw UserError(sheet.name_ + " is not an XML file: " + parsed.description() + " at " +
                        lineAndColumn(sheet.source_, parsed.offset));

    sheet.root_ = sheet.document_->document_element();
    const std::string_view rootName = sheet.root_.name();
    const std::size_t colon = rootName.find(':');
    const std::string prefix(colon == std::string_view::npos ? "" : rootName.substr(0, colon));
    const std::string_view local =
        colon == std::string_view::npos ? rootName : rootName.substr(colon + 1);
    // The namespace must be declared for the very prefix the root uses: <svg:svg> needs xmlns:svg,
    // a plain <svg> needs xmlns. A right name with another namespace is refused below.
    const std::string xmlns = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
    if (local != "svg")
        throw UserError(sheet.name_ + " is not an SVG document: its root element is <" +
                        std::string(rootName) + ">, not <svg>");
    if (std::string_view(sheet.root_.attribute(xmlns.c_str()).value()) != kSvgNamespace)
        throw UserError(sheet.name_ + " is not an SVG document: its <" + std::string(rootName) +
                        "> does not declare the SVG namespace (" + xmlns + "=\"" + kSvgNamespace +
                        "\")");
    sheet.svgPrefix_ = prefix.empty() ? "" : prefix + ":";
    sheet.readPage();
    if (sheet.layers().empty())
        throw UserError(sheet.name_ +
                        " has no layers: put the artwork, and the paths to cut and crease, on "
                        "layers (top-level groups)");
    return sheet;
}

// Sets page_ in points, the viewBox size in user units and pageFromUser_. Width and height fall
// back to the viewBox separately, so a file may give just one of them.
void SvgSheet::readPage() {
    std::optional<ViewBox> viewBox;
    if (const pugi::xml_attribute attribute = root_.attribute("viewBox")) {
        viewBox = parseViewBox(attribute.value());
        // Written as !(width > 0) rather than width <= 0 so that a NaN is refused as well. The
        // scales below divide by these sizes.
        if (!viewBox || !(viewBox->width > 0) || !(viewBox->height > 0) ||
            !std::isfinite(viewBox->width) || !std::isfinite(viewBox->height) ||
            !std::isfinite(viewBox->x) || !std::isfinite(viewBox->y))
            throw UserError(name_ + ": viewBox=\"" + attribute.value() +
                            "\" is not four numbers with a positive width and height");
    }
    std::optional<double> width = pageLength(root_, "width");
    std::optional<double> height = pageLength(root_, "height");
    // User units count as CSS pixels here, 96 to the inch against 72 points: a viewBox 800 wide
    // gives a page of 600 points.
    if (!width && viewBox) width = viewBox->width * 0.75;
    if (!height && viewBox) height = viewBox->height * 0.75;
    if (!width || !height)
        throw UserError(name_ +
                        " has no page size: give its <svg> a width and a height with "
                        "their units (such as width=\"210mm\" height=\"297mm\")");
    if (!(*width > 0 && *height > 0 && std::isfinite(*width) && std::isfinite(*height)))
        throw UserError(name_ + ": the page size " + root_.attribute("width").value() + " x " +
                        root_.attribute("height").value() + " is not a size a sheet can have");
    page_ = {*width, *height};

    if (!viewBox) {
        // User units are CSS pixels.
        pageFromUser_ = Geom::Scale(0.75, 0.75);
        // With no viewBox the user space is the page measured in pixels. Percentages in shapes and
        // uses are resolved against this size.
        viewBoxWidth_ = *width / 0.75;
        viewBoxHeight_ = *height / 0.75;
        return;
    }
    viewBoxWidth_ = viewBox->width;
    viewBoxHeight_ = viewBox->height;
    const std::optional<AspectRatio> ratio =
        parseAspectRatio(root_.attribute("preserveAspectRatio").value());
    if (!ratio)
        throw UserError(name_ + ": preserveAspectRatio=\"" +
                        root_.attribute("preserveAspectRatio").value() + "\" is not valid");
    // Worked example: a viewBox "0 0 100 50" on a page of 300 x 300 points gives sx = 3 and sy =
    // 6. "meet" takes 3 for both, so the drawing is 150 high, and centring moves it down by (300 -
    // 150) * 0.5 = 75.
    double sx = page_.width / viewBox->width;
    double sy = page_.height / viewBox->height;
    double tx = 0, ty = 0;
    if (!ratio->none) {
        // "slice" takes the larger scale, so the drawing can exceed the page; the spare room is
        // then negative and the same formula shifts it outwards. With "none", each axis keeps its
        // own scale and there is no room to share out.
        sx = sy = ratio->slice ? std::max(sx, sy) : std::min(sx, sy);
        tx = (page_.width - viewBox->width * sx) * ratio->alignX;
        ty = (page_.height - viewBox->height * sy) * ratio->alignY;
    }
    // Points are row vectors, so the factors apply from left to right: the viewBox corner goes to
    // the origin, then comes the scale, then the alignment shift, already in points.
    pageFromUser_ = Geom::Affine(Geom::Translate(-viewBox->x, -viewBox->y)) *
                    Geom::Affine(Geom::Scale(sx, sy)) * Geom::Affine(Geom::Translate(tx, ty));
}

// The host's y axis points up, with the page's top edge at y = 0: a point 10 below the top comes
// out at y = -10.
Geom::Affine SvgSheet::hostFromUser() const {
    return pageFromUser_ * Geom::Affine(Geom::Scale(1, -1));
}

// Uses the document's own prefix for the namespace. Where none is declared, the usual "inkscape"
// is assumed, so attributes written without a declaration are still found.
std::string SvgSheet::inkscapeAttribute(const char* name) const {
    const std::optional<std::string> prefix = declaredPrefix(root_, kInkscapeNamespace);
    return prefix.value_or("inkscape") + ":" + name;
}

std::vector<SheetLayer> SvgSheet::layers() const {
    return topLevelLayers(root_,
                          {svgPrefix_, inkscapeAttribute("groupmode"), inkscapeAttribute("label")});
}

// Searches from the top of the drawing down, so where two layers share a title the upper one is
// taken.
std::optional<SheetLayer> SvgSheet::layer(std::string_view title) const {
    const std::vector<SheetLayer> all = layers();
    for (auto layer = all.rbegin(); layer != all.rend(); ++layer)
        if (layer->title == title) return *layer;
    return std::nullopt;
}

std::optional<SheetLayer> SvgSheet::qrLayer() const {
    const std::vector<SheetLayer> all = layers();
    for (auto layer = all.rbegin(); layer != all.rend(); ++layer)
        if (isQrLayerTitle(layer->title)) return *layer;
    return std::nullopt;
}

// Names an element for messages, as in: sheet.svg:12: <path id="p1">. The column is dropped, and
// an element added after parsing has no position, so its line is left out too.
std::string SvgSheet::where(const pugi::xml_node& element) const {
    std::string text = name_;
    const std::string position = lineAndColumn(source_, element.offset_debug());
    if (!position.empty()) text += ":" + position.substr(0, position.find(':'));
    text += ": <" + std::string(element.name());
    if (const pugi::xml_attribute id = element.attribute("id"))
        text += " id=\"" + std::string(id.value()) + "\"";
    return text + ">";
}

namespace {

// Walks a layer's content in paint order, collecting the outlines of its shapes.
class ShapeWalk {
public:
    ShapeWalk(const pugi::xml_node& root, const std::string& svgPrefix, const Viewport& viewport,
              std::function<std::string(const pugi::xml_node&)> where)
        : root_(root), svgPrefix_(svgPrefix), viewport_(viewport), where_(std::move(where)) {}

    // Each element's own transform applies before those of its ancestors, hence its place on the
    // left. useDepth grows where a use is followed, not with nested groups. Shapes are added to
    // out in the order met.
    void walk(const pugi::xml_node& node, const Geom::Affine& toHost, int useDepth,
              std::vector<PlacedShape>& out) {
        const std::string_view name = localName(node, svgPrefix_);
        if (name.empty()) return;
        const Geom::Affine ctm = ownTransform(node) * toHost;
        if (name == "g" || name == "a" || name == "switch") {
            for (const pugi::xml_node& child : node.children()) walk(child, ctm, useDepth, out);
        } else if (name == "use") {
            followUse(node, ctm, useDepth, out);
        } else if (isShapeElement(name)) {
            // shapeOutline does not know the file, so its error is given the element's name and
            // line here.
            try {
                Geom::PathVector outline = shapeOutline(node, name, viewport_);
                outline *= ctm;
                out.push_back({where_(node), std::move(outline)});
            } catch (const ShapeError& error) {
                throw UserError(where_(node) + ": " + error.what());
            }
        }
        // Everything else (text, images, definitions, metadata) has no outline to cut.
    }

private:
    // A missing attribute is the identity, but an unreadable one stops the run: ignoring it would
    // put the shape in the wrong place.
    Geom::Affine ownTransform(const pugi::xml_node& node) const {
        const pugi::xml_attribute attribute = node.attribute("transform");
        if (!attribute) return Geom::identity();
        const std::optional<Geom::Affine> transform = parseTransform(attribute.value());
        if (!transform)
            throw UserError(where_(node) + ": transform=\"" + attribute.value() +
                            "\" is not a transform");
        return *transform;
    }

    // Returns user units. A missing offset is 0, while nothing means a value that cannot be read,
    // which followUse reports.
    std::optional<double> useOffset(const pugi::xml_node& use, const char* name) const {
        const pugi::xml_attribute attribute = use.attribute(name);
        if (!attribute) return 0.0;
        const std::optional<Length> length = parseLength(attribute.value());
        if (!length) return std::nullopt;
        // x is a share of the viewport's width and y of its height: x="50%" in a viewport 800 wide
        // is 400.
        if (length->unit == LengthUnit::percent)
            return length->value / 100 * (name[0] == 'x' ? viewport_.width : viewport_.height);
        return lengthInPixels(*length);
    }

    // A use draws the element it refers to, moved by its x and y, under its own transform.
    void followUse(const pugi::xml_node& use, const Geom::Affine& ctm, int useDepth,
                   std::vector<PlacedShape>& out) {
        std::string_view href = use.attribute("href").value();
        if (href.empty()) href = use.attribute("xlink:href").value();
        // References that do not start with "#", such as those to another file, draw nothing and
        // are no error. A bare "#" is passed over the same way.
        if (href.size() < 2 || href.front() != '#') return;
        const pugi::xml_node target = byId(href.substr(1));
        if (!target)
            throw UserError(where_(use) + ": refers to " + std::string(href) +
                            ", which the document does not have");
        // This limit is what ends the recursion when a use refers to itself or to a group around
        // it.
        if (useDepth >= kMaxUseDepth) throw UserError(where_(use) + ": refers back to itself");
        const std::optional<double> x = useOffset(use, "x"), y = useOffset(use, "y");
        if (!x || !y) throw UserError(where_(use) + ": its x or y is not a length");
        // The offset goes on the left of ctm, so the target moves first and the use's own
        // transform then acts on the moved target. The target's own transform comes before both.
        walk(target, Geom::Affine(Geom::Translate(*x, *y)) * ctm, useDepth + 1, out);
    }

    // The index is built at the first use that needs it and covers the whole document, since
    // targets often lie outside the layer. emplace keeps the first entry for an id that occurs
    // twice. An unknown id gives an empty node.
    pugi::xml_node byId(std::string_view id) {
        if (ids_.empty()) {
            for (const pugi::xpath_node& found : root_.select_nodes("//*[@id]"))
                ids_.emplace(found.node().attribute("id").value(), found.node());
        }
        const auto found = ids_.find(std::string(id));
        return found == ids_.end() ? pugi::xml_node() : found->second;
    }

    pugi::xml_node root_;
    // A reference to the sheet's own string: the walk must not outlive the sheet.
    const std::string& svgPrefix_;
    Viewport viewport_;
    std::function<std::string(const pugi::xml_node&)> where_;
    std::unordered_map<std::string, pugi::xml_node> ids_;
};

}  // namespace

// Starts at the layer's group itself, so a transform on the layer counts too. The outlines come
// back in host coordinates.
std::vector<PlacedShape> SvgSheet::shapesOn(const SheetLayer& layer) const {
    std::vector<PlacedShape> shapes;
    ShapeWalk walk(root_, svgPrefix_, {viewBoxWidth_, viewBoxHeight_},
                   [this](const pugi::xml_node& node) { return where(node); });
    walk.walk(layer.node, hostFromUser(), 0, shapes);
    return shapes;
}

// Unlike inkscapeAttribute, this changes the document: a namespace not yet declared is added to
// the root, since attributes written with an undeclared prefix would break the file's namespaces.
std::string SvgSheet::prefixFor(const char* uri, const char* preferred) {
    if (const std::optional<std::string> prefix = declaredPrefix(root_, uri)) return *prefix;
    std::string prefix = preferred;
    // The preferred prefix may already stand for another URI; then "inkscape2", "inkscape3" and so
    // on are tried.
    for (int n = 2; root_.attribute(("xmlns:" + prefix).c_str()); ++n)
        prefix = preferred + std::to_string(n);
    root_.append_attribute(("xmlns:" + prefix).c_str()).set_value(uri);
    return prefix;
}

// Gives the layer above which a new one is put: the editor's current layer, otherwise the topmost.
// The node is empty when no layer is left.
pugi::xml_node SvgSheet::currentLayer() const {
    const std::vector<SheetLayer> all = layers();
    if (all.empty()) return {};
    // The layer the editor last worked on, when it says so and that is a layer.
    const std::optional<std::string> sodipodi = declaredPrefix(root_, kSodipodiNamespace);
    if (sodipodi) {
        const pugi::xml_node view = root_.child((*sodipodi + ":namedview").c_str());
        const std::string_view current =
            view.attribute(inkscapeAttribute("current-layer").c_str()).value();
        // Comparing with the list keeps out ids of deleted elements or nested groups, which
        // newDrawingLayer could not insert after as children of the root.
        for (const SheetLayer& layer : all)
            if (!current.empty() && current == layer.node.attribute("id").value())
                return layer.node;
    }
    return all.back().node;
}

// Adds "-2", "-3" and so on until the id is free among all elements, not just layers: with
// "tarnis-cut" taken, the result is "tarnis-cut-2".
std::string SvgSheet::uniqueId(std::string_view base) const {
    std::unordered_set<std::string> taken;
    for (const pugi::xpath_node& found : root_.select_nodes("//*[@id]"))
        taken.insert(found.node().attribute("id").value());
    std::string id(base);
    for (int n = 2; taken.count(id) != 0; ++n) id = std::string(base) + "-" + std::to_string(n);
    return id;
}

// Adds a group that the editor also shows as a layer, directly above the current one. prefixFor
// runs first because it may have to declare the namespace used for the two editor attributes.
pugi::xml_node SvgSheet::newDrawingLayer(std::string_view title) {
    const std::string inkscape = prefixFor(kInkscapeNamespace, "inkscape");
    const pugi::xml_node current = currentLayer();
    pugi::xml_node layer;
    if (current) {
        pugi::xml_node space = root_.insert_child_after(pugi::node_pcdata, current);
        space.set_value("\n  ");
        layer = root_.insert_child_after((svgPrefix_ + "g").c_str(), space);
    } else {
        root_.append_child(pugi::node_pcdata).set_value("\n  ");
        layer = root_.append_child((svgPrefix_ + "g").c_str());
    }
    layer.append_attribute("id").set_value(uniqueId(titleToIdBase(title)).c_str());
    layer.append_attribute((inkscape + ":groupmode").c_str()).set_value("layer");
    layer.append_attribute((inkscape + ":label").c_str()).set_value(std::string(title).c_str());
    // The inverse cancels pageFromUser_, so content can be written in page points with y pointing
    // down. On a page without a viewBox the map scales by 0.75, and the layer therefore by 4/3. An
    // identity needs no attribute.
    const std::string transform = formatTransform(pageFromUser_.inverse());
    if (!transform.empty()) layer.append_attribute("transform").set_value(transform.c_str());
    return layer;
}

// An existing layer keeps its place in the stack, its id and its other attributes. Nodes taken
// from its old content are no longer valid afterwards.
pugi::xml_node SvgSheet::emptyDrawingLayer(std::string_view title) {
    const std::optional<SheetLayer> existing = layer(title);
    if (!existing) return newDrawingLayer(title);
    pugi::xml_node node = existing->node;
    node.remove_children();
    // Set anew even on an existing layer, whose transform may have been changed since; new content
    // would otherwise land off its place.
    const std::string transform = formatTransform(pageFromUser_.inverse());
    if (transform.empty()) {
        node.remove_attribute("transform");
    } else {
        pugi::xml_attribute attribute = node.attribute("transform");
        if (!attribute) attribute = node.append_attribute("transform");
        attribute.set_value(transform.c_str());
    }
    return node;
}

// Makes sure the user has a layer of this title to draw on, unlocked and with its own display
// setting turned on. The content of an existing layer is left alone.
void SvgSheet::ensureToolLayer(std::string_view title) {
    std::optional<SheetLayer> existing = layer(title);
    pugi::xml_node node;
    if (existing) {
        node = existing->node;
    } else {
        node = newDrawingLayer(title);
        node.remove_attribute("transform");  // the user draws in user units here
    }
    if (const std::optional<std::string> sodipodi = declaredPrefix(root_, kSodipodiNamespace))
        node.remove_attribute((*sodipodi + ":insensitive").c_str());
    if (std::string_view(node.attribute("display").value()) == "none")
        node.attribute("display").set_value("inline");
    // A display in the style attribute overrides the display attribute, so both have to be
    // changed.
    replaceStyleValue(node, "display", "none", "inline");
}

void SvgSheet::removeLayer(const SheetLayer& layer) {
    // The line break in front of it goes with it.
    const pugi::xml_node before = layer.node.previous_sibling();
    // Text that is not blank stays, and for a first child the sibling is an empty node, whose type
    // does not match. The layer's node must not be used after this call.
    if (before.type() == pugi::node_pcdata && isBlankText(before.value()))
        root_.remove_child(before);
    root_.remove_child(layer.node);
}

// Marks the layer as locked for the editor, declaring the namespace if needed; ensureToolLayer
// takes the mark off again.
void SvgSheet::lockLayer(pugi::xml_node layer) {
    const std::string name = prefixFor(kSodipodiNamespace, "sodipodi") + ":insensitive";
    pugi::xml_attribute attribute = layer.attribute(name.c_str());
    if (!attribute) attribute = layer.append_attribute(name.c_str());
    attribute.set_value("true");
}

// Adds an element as the last one in the layer, indented by four spaces, and returns it for the
// caller to fill in. The blank text before the closing tag stays last, so repeated calls put each
// element on a line of its own.
pugi::xml_node SvgSheet::appendToLayer(pugi::xml_node layer, const char* elementName) {
    pugi::xml_node last = layer.last_child();
    // An empty layer has no last child, which also leads here and gives the closing tag its own
    // line.
    if (!(last.type() == pugi::node_pcdata && isBlankText(last.value()))) {
        last = layer.append_child(pugi::node_pcdata);
        last.set_value("\n  ");
    }
    layer.insert_child_before(pugi::node_pcdata, last).set_value("\n    ");
    return layer.insert_child_before((svgPrefix_ + elementName).c_str(), last);
}

namespace {

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// Raw output adds no indentation: the line breaks are already in the tree as text nodes.
constexpr unsigned int kSaveOptions = pugi::format_raw | pugi::format_no_declaration;

}  // namespace

// The root element as pugixml writes it, between the text around it as it was read: pugixml
// keeps no line breaks outside the root element, and nothing there is ever changed.
std::string SvgSheet::textWithRoot(const pugi::xml_node& root) const {
    // Taken from root_ even when root is another node: printText passes the root of a copy, which
    // was not parsed from source_.
    const std::ptrdiff_t start = root_.offset_debug() - 1;  // the offset of the name, after "<"
    if (!utf8_ || start < 0 || static_cast<std::size_t>(start) > source_.size() ||
        source_[static_cast<std::size_t>(start)] != '<') {
        StringWriter writer;
        // When offsets cannot be matched to source_, as after a conversion from another encoding,
        // the whole document is written from the tree as UTF-8.
        root.root().print(writer, "", kSaveOptions, pugi::encoding_utf8);
        return writer.text;
    }
    StringWriter writer;
    writer.text = source_.substr(0, static_cast<std::size_t>(start));
    root.print(writer, "", kSaveOptions, pugi::encoding_utf8);
    for (pugi::xml_node after = root.next_sibling(); after; after = after.next_sibling())
        after.print(writer, "", kSaveOptions, pugi::encoding_utf8);
    // Blank text at the end of the file is taken from the source: a file ending in "</svg>" and a
    // line break keeps that line break.
    const std::size_t end = source_.find_last_not_of(" \t\r\n");
    if (end != std::string::npos) writer.text += source_.substr(end + 1);
    return writer.text;
}

std::string SvgSheet::text() const {
    return textWithRoot(root_);
}

// The text for printing, without the cut, crease and assist layers. Layers of other titles, marks
// among them, stay in. The work is done on a copy, so the sheet itself keeps its layers.
std::string SvgSheet::printText() const {
    pugi::xml_document copy;
    copy.reset(*document_);
    const LayerNames names{svgPrefix_, inkscapeAttribute("groupmode"), inkscapeAttribute("label")};
    pugi::xml_node root = copy.document_element();
    // topLevelLayers returns a list of its own, so removing nodes from the tree does not disturb
    // the loop.
    for (const SheetLayer& layer : topLevelLayers(root, names)) {
        if (layer.title == layer_title::cut || layer.title == layer_title::crease ||
            layer.title == layer_title::assist)
            root.remove_child(layer.node);
    }
    return textWithRoot(root);
}

}  // namespace tarnis::cli
