// Writing the sheet back: the document as read, but for the program's edits, and the copy that
// prints (without the layers that never print).
#include <algorithm>
#include <string_view>

#include "svg_sheet.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// Values are written as they are held: raw, with their references as they were read.
constexpr unsigned int kSaveOptions =
    pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes;

// The XML declaration of a text that is now UTF-8 says so.
std::string declaredAsUtf8(std::string text) {
    if (text.rfind("<?xml", 0) != 0) return text;
    const std::size_t end = text.find("?>");
    const std::size_t at = text.find("encoding", 0);
    if (end == std::string::npos || at == std::string::npos || at > end) return text;
    const std::size_t quote = text.find_first_of("\"'", at);
    const std::size_t close =
        quote == std::string::npos ? quote : text.find(text[quote], quote + 1);
    if (close == std::string::npos || close > end) return text;
    return text.replace(quote + 1, close - quote - 1, "UTF-8");
}

}  // namespace

// The root element as pugixml writes it, between the text around it as it was read: pugixml
// keeps no line breaks outside the root element, and nothing there is ever changed.
std::string SvgSheet::textWithRoot(const pugi::xml_node& root) const {
    const std::ptrdiff_t start = root_.offset_debug() - 1;  // the offset of the name, after "<"
    if (start < 0 || static_cast<std::size_t>(start) > source_.size() ||
        source_[static_cast<std::size_t>(start)] != '<') {
        StringWriter writer;
        root.root().print(writer, "", kSaveOptions, pugi::encoding_utf8);
        return writer.text;
    }
    StringWriter writer;
    writer.text = source_.substr(0, static_cast<std::size_t>(start));
    root.print(writer, "", kSaveOptions, pugi::encoding_utf8);
    for (pugi::xml_node after = root.next_sibling(); after; after = after.next_sibling())
        after.print(writer, "", kSaveOptions, pugi::encoding_utf8);
    const std::size_t end = source_.find_last_not_of(" \t\r\n");
    if (end != std::string::npos) writer.text += source_.substr(end + 1);
    return writer.text;
}

std::string SvgSheet::text() const {
    return inOriginalEncoding(textWithRoot(root_));
}

std::string SvgSheet::inOriginalEncoding(std::string utf8) const {
    if (encoding_ == "UTF-8") return utf8;
    const std::optional<std::string> bytes = recoded(utf8, "UTF-8", encoding_.c_str());
    if (!bytes) throw UserError(name_ + " cannot be written back in " + encoding_);
    return byteOrderMark_ + *bytes;
}

template <typename Pick, typename Edit>
std::string SvgSheet::textWithout(Pick leaveOut, Edit editCopy) const {
    pugi::xml_document copy;
    copy.reset(*document_);
    pugi::xml_node root = copy.document_element();
    for (const SheetLayer& layer : layersUnder(root))
        if (leaveOut(layer.title)) root.remove_child(layer.node);
    editCopy(root);
    std::string text = textWithRoot(root);
    names_.forgetScopes();  // the copy's elements are about to go
    // The renderer reads the copy as the UTF-8 it now is.
    return encoding_ == "UTF-8" ? text : declaredAsUtf8(std::move(text));
}

namespace {

// The layers that never print: the tool layers, under the plug-in's titles and those `tools`
// names, and the guide frame.
bool neverPrinted(const std::string& title, const ToolLayers& tools) {
    return title == layer_title::cut || title == layer_title::crease ||
           title == layer_title::assist || title == tools.cut || title == tools.crease;
}

// The layers the commands draw and print: the marks, the ticks and the QR labels.
bool printedMarking(const std::string& title) {
    return title == layer_title::marks || title == layer_title::extra || isQrLayerTitle(title);
}

bool notArtwork(const std::string& title, const ToolLayers& tools) {
    return neverPrinted(title, tools) || printedMarking(title);
}

void leftAsItIs(pugi::xml_node) {}

// The elements that draw something of their own: definitions, style sheets and metadata do not.
bool drawn(std::string_view name) {
    for (std::string_view kind : {"g", "a", "switch", "svg", "use", "image", "path", "rect",
                                  "circle", "ellipse", "line", "polyline", "polygon", "text"})
        if (name == kind) return true;
    return false;
}

// The element moved into a <defs> of its own where it stands: no longer drawn, yet still drawn
// where a <use> refers to it (which hiding it would prevent). The definitions element takes the
// element's own namespace prefix.
void intoDefinitions(pugi::xml_node element) {
    const std::string_view name = element.name();
    const std::size_t colon = name.find(':');
    const std::string defs =
        (colon == std::string_view::npos ? "" : std::string(name.substr(0, colon + 1))) + "defs";
    pugi::xml_node parent = element.parent();
    parent.insert_child_before(defs.c_str(), element).append_move(element);
}

}  // namespace

std::vector<pugi::xml_node> SvgSheet::topLevelObjects(const pugi::xml_node& root) const {
    std::vector<pugi::xml_node> objects;
    const std::vector<SheetLayer> layers = layersUnder(root);
    for (const pugi::xml_node& child : root.children()) {
        const bool layer = std::any_of(layers.begin(), layers.end(),
                                       [&](const SheetLayer& l) { return l.node == child; });
        if (!layer) {
            if (drawn(names_.of(child))) objects.push_back(child);
            continue;
        }
        for (const pugi::xml_node& inner : child.children())
            if (drawn(names_.of(inner))) objects.push_back(inner);
    }
    return objects;
}

std::vector<std::string> SvgSheet::artworkObjectTexts(const ToolLayers& tools) const {
    std::vector<std::string> texts;
    auto leaveOut = [&](const std::string& title) { return notArtwork(title, tools); };
    // Counted in a copy without the layers that are no artwork, as each text is made.
    const std::size_t count = [&] {
        std::size_t n = 0;
        textWithout(leaveOut, [&](pugi::xml_node root) { n = topLevelObjects(root).size(); });
        return n;
    }();
    for (std::size_t shown = 0; shown < count; ++shown)
        texts.push_back(textWithout(leaveOut, [&](pugi::xml_node root) {
            const std::vector<pugi::xml_node> objects = topLevelObjects(root);
            for (std::size_t i = 0; i < objects.size(); ++i)
                if (i != shown) intoDefinitions(objects[i]);
        }));
    return texts;
}

std::string SvgSheet::printText(const ToolLayers& tools) const {
    return textWithout([&](const std::string& title) { return neverPrinted(title, tools); },
                       leftAsItIs);
}

std::string SvgSheet::artworkText(const ToolLayers& tools) const {
    return textWithout([&](const std::string& title) { return notArtwork(title, tools); },
                       leftAsItIs);
}

std::string SvgSheet::markingsText() const {
    return textWithout([](const std::string& title) { return !printedMarking(title); },
                       [&](pugi::xml_node root) {
                           // What is drawn outside every layer is artwork too.
                           std::vector<pugi::xml_node> outside;
                           for (const pugi::xml_node& child : root.children())
                               if (drawn(names_.of(child)) && names_.of(child) != "g")
                                   outside.push_back(child);
                           for (const pugi::xml_node& element : outside) intoDefinitions(element);
                       });
}

bool SvgSheet::hasMarkings() const {
    const std::vector<SheetLayer> all = layers();
    return std::any_of(all.begin(), all.end(),
                       [](const SheetLayer& layer) { return printedMarking(layer.title); });
}

}  // namespace tarnis::cli
