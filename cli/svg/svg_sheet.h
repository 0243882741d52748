// A sticker sheet drawn in an SVG editor: its page, its layers (the top-level groups an editor
// saves as layers) and the shapes on them, read and edited in place with pugixml so that
// everything the program does not touch is written back as it was.
#pragma once

#include <pugixml.hpp>

#include <2geom/affine.h>
#include <2geom/pathvector.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet_layout.h"
#include "svg_xml.h"

namespace tarnis::cli {

inline constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";
inline constexpr const char* kInkscapeNamespace = "http://www.inkscape.org/namespaces/inkscape";
inline constexpr const char* kXlinkNamespace = "http://www.w3.org/1999/xlink";
inline constexpr const char* kSodipodiNamespace =
    "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";

// A top-level group and its title: the editor's layer label, else its data-name, else its id
// with the "_xHHHH_" escapes of exporting editors decoded.
struct SheetLayer {
    pugi::xml_node node;
    std::string title;
};

// One shape on a layer: where it is in the file ("sheet.svg:12: <path id="a">"), for messages,
// and its outline in the host's document coordinates (points, y = 0 at the top of the page and
// -height at its bottom).
struct PlacedShape {
    std::string where;
    Geom::PathVector outline;
};

// The titles of the two tool layers: the plug-in's by default, or a shop's own names for them.
struct ToolLayers {
    std::string cut{layer_title::cut};
    std::string crease{layer_title::crease};
};

// "_x5207__x5272__x5C42_" as the title it stands for, "切割层".
std::string decodedId(std::string_view id);

class SvgSheet {
public:
    // Reads an SVG document; `name` is how messages call it (its path). Throws UserError for text
    // that is not XML, in an encoding it could not be written back in, a document that is not
    // SVG, one without a usable page size (or one over 50 m on a side) or without layers.
    static SvgSheet fromText(std::string text, std::string name);
    static SvgSheet fromFile(const std::string& path);

    SvgSheet(SvgSheet&&) noexcept;
    SvgSheet& operator=(SvgSheet&&) noexcept;
    ~SvgSheet();

    const std::string& name() const { return name_; }

    // The page in points, from the width and height attributes (or the viewBox in CSS pixels).
    page_size page() const { return page_; }

    // User units to page points with y growing down the page (viewBox and preserveAspectRatio),
    // and to the host's document coordinates (the same with y negated).
    const Geom::Affine& pageFromUser() const { return pageFromUser_; }
    Geom::Affine hostFromUser() const;

    // The layers, bottom first (document order).
    std::vector<SheetLayer> layers() const;
    // The topmost layer with exactly this title, as the host's lookup by title finds it.
    std::optional<SheetLayer> layer(std::string_view title) const;
    // The topmost layer whose title starts with the QR layer's prefix.
    std::optional<SheetLayer> qrLayer() const;

    // The shapes on a layer in paint order as an SVG renderer draws them (groups, nested
    // viewports, uses of shapes, groups, symbols and viewports, the applicable child of a switch),
    // hidden ones, text and images left out; the layer itself counts as shown. Throws UserError
    // for a shape that cannot be read, naming it, and for a layer past the walk's bounds.
    std::vector<PlacedShape> shapesOn(const SheetLayer& layer) const;
    // The same shapes handed to `take` one at a time, as each is read: a caller that keeps less
    // than the outlines (a long roll's cut layer) never holds the whole layer's.
    void forEachShapeOn(const SheetLayer& layer,
                        const std::function<void(PlacedShape&&)>& take) const;

    // The layer with this title emptied, or a new one above the current layer; its transform set
    // so that its children are written in page points (y down). Returns the layer's group.
    pugi::xml_node emptyDrawingLayer(std::string_view title);
    // A new layer above the current one, its children in page points.
    pugi::xml_node newDrawingLayer(std::string_view title);
    // The layer created when missing, and unlocked and shown, its content kept.
    void ensureToolLayer(std::string_view title);
    void removeLayer(const SheetLayer& layer);
    // Locks a layer against editing (the editor's "insensitive" flag).
    void lockLayer(pugi::xml_node layer);
    // Appends an element to a layer on a line of its own.
    pugi::xml_node appendToLayer(pugi::xml_node layer, const char* elementName);

    // The document as the bytes of its file, as read but for the program's edits: in its own
    // encoding, references as they were written.
    std::string text() const;
    // The document as it prints, as UTF-8: without the layers that never print (the cut, crease
    // and assist layers: those of the plug-in's titles, and those `tools` names).
    std::string printText(const ToolLayers& tools = {}) const;
    // The customer's artwork alone, as UTF-8: without the tool layers and the layers the commands
    // draw (marks, ticks, guide frame, QR labels).
    std::string artworkText(const ToolLayers& tools = {}) const;
    // What the commands draw that prints (marks, ticks, QR labels) alone, as UTF-8: the
    // printed text less the artwork, so that the two together print as printText does.
    std::string markingsText() const;
    // Whether the sheet has any layer that markingsText keeps.
    bool hasMarkings() const;
    // The artwork once for each of its top-level objects (an element drawn directly in an
    // artwork layer, or outside every layer: a group, an image, a use, a shape, a text), each
    // text with every other such object among the definitions (drawn only where a use refers
    // to it); in document order.
    std::vector<std::string> artworkObjectTexts(const ToolLayers& tools = {}) const;

    // Whether the document's style sheets (its <style> elements) hold any rule that is read.
    bool hasStyleRules() const;
    // The selectors of the document's style-sheet rules that reach an element: those that match
    // it, one of its ancestors or anything inside it, in document order, each once.
    std::vector<std::string> styleRulesReaching(const pugi::xml_node& element) const;

    // Every raster image element of the document, shown or not: where it is, for messages, and
    // its href as the renderer reads it (references expanded, blanks trimmed).
    struct ImageReference {
        std::string where;
        std::string href;
    };
    std::vector<ImageReference> imageReferences() const;

private:
    class ShapeWalk;

    SvgSheet();
    void readEncoding();
    void readDocument();
    void readPage();
    // "sheet.svg:12: <path id="a">": the line is looked up only here, when a message needs it.
    std::string where(const pugi::xml_node& element) const;
    std::string prefixFor(const char* uri, const char* preferred);
    pugi::xml_node currentLayer() const;
    std::string uniqueId(std::string_view base) const;
    std::string inkscapeAttribute(const char* name) const;
    // The layers among the children of `root` (this document's root, or that of a copy).
    std::vector<SheetLayer> layersUnder(const pugi::xml_node& root) const;
    // Whether the document's style sheets leave this element with display:none.
    bool hiddenByStyleSheet(const pugi::xml_node& element) const;
    // An attribute's value as XML means it (references expanded), "" when it is missing.
    std::string value(const pugi::xml_node& element, const char* attribute) const;
    // Sets an attribute to a value the program chose, escaped for the document's raw text.
    void setValue(pugi::xml_node element, const char* attribute, std::string_view value);
    std::string textWithRoot(const pugi::xml_node& root) const;
    // The document as UTF-8 without the layers whose titles `leaveOut` picks.
    template <typename Pick, typename Edit>
    std::string textWithout(Pick leaveOut, Edit editCopy) const;
    // The drawn elements directly under the root or in one of its layers, as artworkObjectTexts
    // counts them.
    std::vector<pugi::xml_node> topLevelObjects(const pugi::xml_node& root) const;
    // UTF-8 text of the document back in the bytes of the encoding it was read in.
    // Taken by value: a UTF-8 document (the usual case) is handed back as it is, not copied.
    std::string inOriginalEncoding(std::string utf8) const;

    std::string name_;
    std::string source_;  // the file as UTF-8 (converted when it was in another encoding)
    std::string encoding_ = "UTF-8";  // the file's own encoding, as iconv names it
    std::string byteOrderMark_;       // as the file had it
    bool unicode_ = true;             // whether the encoding holds every character
    std::unique_ptr<pugi::xml_document> document_;
    std::unique_ptr<XmlText> xmlText_;
    SvgNames names_;
    pugi::xml_node root_;
    std::string svgPrefix_;  // "" or "svg:" and the like: how this document names SVG elements
    page_size page_;
    Geom::Affine pageFromUser_;
    double viewBoxWidth_ = 0;
    double viewBoxHeight_ = 0;
    mutable std::optional<LineIndex> lines_;  // built at the first message that needs a line
};

}  // namespace tarnis::cli
