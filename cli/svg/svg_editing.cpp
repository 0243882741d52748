// Editing the layers: the drawing layers the program makes and empties, the tool layers it
// makes sure of, locking. New elements are written in the document's own prefix and indentation.
#include <unordered_set>

#include "svg_sheet.h"
#include "svg_transform.h"

namespace tarnis::cli {

namespace {

// The result is only a base: newDrawingLayer passes it through uniqueId, so two layers of one kind
// still get different ids. Any other title, whatever its characters, becomes "layer", which keeps
// the ids plain ASCII; the title itself is kept in the label.
std::string titleToIdBase(std::string_view title) {
    if (title == layer_title::marks) return "tarnis-marks";
    if (title == layer_title::assist) return "tarnis-assist";
    if (title == layer_title::extra) return "tarnis-extra";
    if (title == layer_title::cut) return "tarnis-cut";
    if (title == layer_title::crease) return "tarnis-crease";
    if (isQrLayerTitle(title)) return "tarnis-qr";
    return "layer";
}

// In a style attribute ("fill:none;display:none"), sets `property` to `to` where it is `from`.
void replaceStyleValue(pugi::xml_node node, std::string_view property, std::string_view from,
                       std::string_view to) {
    const std::string_view style = node.attribute("style").value();
    std::string result;
    bool changed = false;
    // Each piece between semicolons is copied as it stands or rewritten whole: "fill:none; display
    // : none" becomes "fill:none;display:inline". A semicolon at the very end is not carried over.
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
    // Written only on a change, so a style without the pair stays as the document had it, and a
    // node without a style attribute gets none.
    if (changed) node.attribute("style").set_value(result.c_str());
}

}  // namespace

// A prefix the root already declares for the URI is reused, even when it differs from the
// preferred one. Otherwise this adds a declaration to the root, so a call can change the document.
std::string SvgSheet::prefixFor(const char* uri, const char* preferred) {
    if (const std::optional<std::string> prefix = declaredPrefix(root_, uri)) return *prefix;
    std::string prefix = preferred;
    // The preferred prefix may be bound to another URI, which must not be redeclared: with
    // "inkscape" taken, "inkscape2" is tried next.
    for (int n = 2; root_.attribute(("xmlns:" + prefix).c_str()); ++n)
        prefix = preferred + std::to_string(n);
    root_.append_attribute(("xmlns:" + prefix).c_str()).set_value(uri);
    return prefix;
}

// Falls back to the last layer, which SVG paints on top; an empty node means the sheet has no
// layers.
pugi::xml_node SvgSheet::currentLayer() const {
    const std::vector<SheetLayer> all = layers();
    if (all.empty()) return {};
    // The layer the editor last worked on, when it says so and that is a layer.
    const std::optional<std::string> sodipodi = declaredPrefix(root_, kSodipodiNamespace);
    if (sodipodi) {
        const pugi::xml_node view = root_.child((*sodipodi + ":namedview").c_str());
        const std::string_view current =
            view.attribute(inkscapeAttribute("current-layer").c_str()).value();
        // The test for an empty id matters: a layer without an id reads as "" too and would match
        // a missing current-layer.
        for (const SheetLayer& layer : all)
            if (!current.empty() && current == layer.node.attribute("id").value())
                return layer.node;
    }
    return all.back().node;
}

// Ids are gathered from the whole document, not just the layers. With "tarnis-cut" and
// "tarnis-cut-2" taken, the result is "tarnis-cut-3".
std::string SvgSheet::uniqueId(std::string_view base) const {
    std::unordered_set<std::string> taken;
    for (const pugi::xpath_node& found : root_.select_nodes("//*[@id]"))
        taken.insert(found.node().attribute("id").value());
    std::string id(base);
    for (int n = 2; taken.count(id) != 0; ++n) id = std::string(base) + "-" + std::to_string(n);
    return id;
}

// The layer goes directly after the current one, so it is painted just above it. Its transform
// undoes pageFromUser_, so what is drawn in it is given in page points: at 0.75 points per user
// unit, the layer scales by 1.3333.
pugi::xml_node SvgSheet::newDrawingLayer(std::string_view title) {
    names_.forgetScopes();  // elements come and go
    const std::string inkscape = prefixFor(kInkscapeNamespace, "inkscape");
    const pugi::xml_node current = currentLayer();
    pugi::xml_node layer;
    if (current) {
        // The line break is a node of its own in front of the group; removeLayer takes it out
        // again with the layer.
        pugi::xml_node space = root_.insert_child_after(pugi::node_pcdata, current);
        space.set_value("\n  ");
        layer = root_.insert_child_after((svgPrefix_ + "g").c_str(), space);
    } else {
        root_.append_child(pugi::node_pcdata).set_value("\n  ");
        layer = root_.append_child((svgPrefix_ + "g").c_str());
    }
    layer.append_attribute("id").set_value(uniqueId(titleToIdBase(title)).c_str());
    layer.append_attribute((inkscape + ":groupmode").c_str()).set_value("layer");
    setValue(layer, (inkscape + ":label").c_str(), title);
    const std::string transform = formatTransform(pageFromUser_.inverse());
    if (!transform.empty()) layer.append_attribute("transform").set_value(transform.c_str());
    return layer;
}

// An existing layer keeps its id, label, style and place in the painting order; only its children
// and transform are replaced.
pugi::xml_node SvgSheet::emptyDrawingLayer(std::string_view title) {
    names_.forgetScopes();  // elements come and go
    const std::optional<SheetLayer> existing = layer(title);
    if (!existing) return newDrawingLayer(title);
    pugi::xml_node node = existing->node;
    node.remove_children();
    const std::string transform = formatTransform(pageFromUser_.inverse());
    if (transform.empty()) {
        // A transform left from before would shift the new drawing, so it is removed when none is
        // needed.
        node.remove_attribute("transform");
    } else {
        pugi::xml_attribute attribute = node.attribute("transform");
        if (!attribute) attribute = node.append_attribute("transform");
        attribute.set_value(transform.c_str());
    }
    return node;
}

// Leaves the layer present, unlocked and shown, without touching its children. An existing layer
// also keeps its transform, since the user's drawing depends on it. The attribute and the style
// are corrected first, so that the style sheet check afterwards sees what still hides the layer.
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
    replaceStyleValue(node, "display", "none", "inline");
    // Hidden by a style sheet's rule (an exporting editor's ".st0{display:none}"): shown by its
    // own style, which comes before any such rule.
    if (hiddenByStyleSheet(node)) {
        // Within one style attribute the later of two equal declarations wins, so the new one goes
        // at the end: "fill:none" becomes "fill:none;display:inline".
        std::string style(trimmedText(node.attribute("style").value()));
        if (!style.empty() && style.back() != ';') style += ';';
        setValue(node, "style", style + "display:inline");
    }
}

// The layer must be a direct child of the root, as layers() returns them; its node handle is dead
// afterwards.
void SvgSheet::removeLayer(const SheetLayer& layer) {
    names_.forgetScopes();  // elements come and go
    // The line break in front of it goes with it.
    const pugi::xml_node before = layer.node.previous_sibling();
    // Only blank text is removed; text with content in front of the layer stays.
    if (before.type() == pugi::node_pcdata && isBlankText(before.value()))
        root_.remove_child(before);
    root_.remove_child(layer.node);
}

// Sets the flag that ensureToolLayer removes, declaring its namespace on the root first if the
// document lacks it.
void SvgSheet::lockLayer(pugi::xml_node layer) {
    const std::string name = prefixFor(kSodipodiNamespace, "sodipodi") + ":insensitive";
    pugi::xml_attribute attribute = layer.attribute(name.c_str());
    if (!attribute) attribute = layer.append_attribute(name.c_str());
    attribute.set_value("true");
}

// Takes the element name without a prefix and returns the new, still empty element. It comes after
// the layer's existing elements, so it is painted over them.
pugi::xml_node SvgSheet::appendToLayer(pugi::xml_node layer, const char* elementName) {
    names_.forgetScopes();  // elements come and go
    pugi::xml_node last = layer.last_child();
    // The blank text at the end holds the indentation of the closing tag. It is reused or made,
    // and everything new goes in front of it: an empty group ends up holding a line break with
    // four spaces, the element, then a line break with two.
    if (!(last.type() == pugi::node_pcdata && isBlankText(last.value()))) {
        last = layer.append_child(pugi::node_pcdata);
        last.set_value("\n  ");
    }
    layer.insert_child_before(pugi::node_pcdata, last).set_value("\n    ");
    return layer.insert_child_before((svgPrefix_ + elementName).c_str(), last);
}

}  // namespace tarnis::cli
