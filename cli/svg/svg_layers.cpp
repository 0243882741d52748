// The layers of a sheet: its top-level groups, titled as editors save them, and the lookup by
// title as the host does it (exact match, topmost wins).
#include "svg_sheet.h"
#include "svg_xml.h"

namespace tarnis::cli {

std::string SvgSheet::inkscapeAttribute(const char* name) const {
    const std::optional<std::string> prefix = declaredPrefix(root_, kInkscapeNamespace);
    return prefix.value_or("inkscape") + ":" + name;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Editors that keep names only in ids write each character an id cannot hold as "_xHHHH_" (its
// code point in hex: "_x5207__x5272__x5C42_", and "_x32_" for a leading digit).
std::string decodedId(std::string_view id) {
    std::string title;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (id[i] == '_' && i + 1 < id.size() && id[i + 1] == 'x') {
            std::size_t end = i + 2;
            unsigned code = 0;
            while (end < id.size() && end - i - 2 < 6 && hexDigit(id[end]) >= 0)
                code = code * 16 + static_cast<unsigned>(hexDigit(id[end++]));
            const std::size_t digits = end - i - 2;
            if (digits >= 2 && end < id.size() && id[end] == '_' && code > 0 && code <= 0x10FFFF &&
                !(code >= 0xD800 && code <= 0xDFFF)) {
                appendUtf8(code, title);
                i = end;
                continue;
            }
        }
        title += id[i];
    }
    return title;
}

// A layer's title, as the editors that save SVG keep it: Inkscape's label, else the layer name
// that exporting editors put in data-name, else the id, its escapes decoded.
std::vector<SheetLayer> SvgSheet::layersUnder(const pugi::xml_node& root) const {
    const std::string label = inkscapeAttribute("label");
    std::vector<SheetLayer> layers;
    for (const pugi::xml_node& child : root.children()) {
        if (names_.of(child) != "g") continue;
        std::string title;
        if (child.attribute(label.c_str()))
            title = value(child, label.c_str());
        else if (child.attribute("data-name"))
            title = value(child, "data-name");
        else
            title = decodedId(value(child, "id"));
        layers.push_back({child, std::move(title)});
    }
    return layers;
}

std::vector<SheetLayer> SvgSheet::layers() const {
    return layersUnder(root_);
}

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

std::string SvgSheet::where(const pugi::xml_node& element) const {
    std::string text = name_;
    if (!lines_) lines_.emplace(source_);
    if (const std::optional<std::size_t> line = lines_->line(element.offset_debug()))
        text += ":" + std::to_string(*line);
    text += ": <" + std::string(element.name());
    if (const pugi::xml_attribute id = element.attribute("id"))
        text += " id=\"" + std::string(id.value()) + "\"";
    return text + ">";
}

}  // namespace tarnis::cli
