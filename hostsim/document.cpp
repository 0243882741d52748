// The document's builders and its JSON form.
#include "document.h"

#include <windows.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace hostsim {
namespace {

using nlohmann::json;

// --- reading ------------------------------------------------------------------------------------

Point readPoint(const json& value) {
    // The size is checked before either element is read, and get<double> throws for an element
    // that is no number, so a malformed point ends up as the reason that readDocumentJson reports.
    if (!value.is_array() || value.size() != 2) throw std::runtime_error("a point is [x, y]");
    return {value[0].get<double>(), value[1].get<double>()};
}

// The four percentages are taken over unscaled, in the same order in which colourJson writes them.
Cmyk readColour(const json& value) {
    if (!value.is_array() || value.size() != 4)
        throw std::runtime_error("a colour is [c, m, y, k]");
    return {value[0].get<double>(), value[1].get<double>(), value[2].get<double>(),
            value[3].get<double>()};
}

// An array is the short form of a corner. In the object form only "anchor" is required, and a
// control left out falls on it: {"anchor": [50, -10], "out": [60, -15]} gets its "in" at (50,
// -10).
Anchor readAnchor(const json& value) {
    if (value.is_array()) return corner(readPoint(value));
    const Point at = readPoint(value.at("anchor"));
    return {at, value.contains("in") ? readPoint(value["in"]) : at,
            value.contains("out") ? readPoint(value["out"]) : at};
}

PaintStyle readStyle(const json& value) {
    PaintStyle style;
    // Three cases: no "fill" keeps the default white fill, null turns the fill off and leaves the
    // colour at its default, and an array turns it on with that colour. "stroke" works the same
    // way.
    if (value.contains("fill")) {
        style.fill = !value["fill"].is_null();
        if (style.fill) style.fillColor = readColour(value["fill"]);
    }
    if (value.contains("stroke")) {
        style.stroke = !value["stroke"].is_null();
        if (style.stroke) style.strokeColor = readColour(value["stroke"]);
    }
    // The fallback passed to each call is the field's own default, so the defaults stay in
    // PaintStyle alone.
    style.strokeWidth = value.value("strokeWidth", style.strokeWidth);
    style.miterLimit = value.value("miterLimit", style.miterLimit);
    style.lineCap = value.value("lineCap", style.lineCap);
    style.lineJoin = value.value("lineJoin", style.lineJoin);
    return style;
}

// These names must match the ones artJson writes, or a written document could not be read back.
ArtKind readKind(const std::string& kind) {
    if (kind == "path") return ArtKind::path;
    if (kind == "group") return ArtKind::group;
    if (kind == "compound") return ArtKind::compoundPath;
    if (kind == "text") return ArtKind::pointText;
    throw std::runtime_error("unknown art kind \"" + kind + "\"");
}

// Calls itself for children, so groups nest to the depth of the JSON. The fields are read whatever
// the kind, and the id stays 0 because the JSON carries none.
Art readArt(const json& value) {
    Art art;
    art.kind = readKind(value.at("kind").get<std::string>());
    for (const json& anchor : value.value("anchors", json::array())) {
        art.anchors.push_back(readAnchor(anchor));
    }
    art.closed = value.value("closed", false);
    for (const json& child : value.value("children", json::array())) {
        art.children.push_back(readArt(child));
    }
    art.text = utf16FromUtf8(value.value("text", std::string()));
    if (value.contains("anchor")) art.textAnchor = readPoint(value["anchor"]);
    // Text starts from a style of its own, black fill and no stroke. This must come before "style"
    // is read, since a given style replaces it whole and takes its left-out fields from
    // PaintStyle.
    if (art.kind == ArtKind::pointText) art.style = makePointText({}, u"").style;
    if (value.contains("style")) art.style = readStyle(value["style"]);
    art.selected = value.value("selected", false);
    return art;
}

Layer readLayer(const json& value) {
    // Only the title is required; at() throws without it. The art keeps its order in the array,
    // which is the paint order.
    Layer layer = makeLayer(utf16FromUtf8(value.at("title").get<std::string>()));
    layer.editable = value.value("editable", true);
    layer.printable = value.value("printable", true);
    layer.visible = value.value("visible", true);
    for (const json& art : value.value("art", json::array())) layer.art.push_back(readArt(art));
    return layer;
}

// --- writing ------------------------------------------------------------------------------------

json pointJson(Point p) {
    return json::array({p.x, p.y});
}
json colourJson(const Cmyk& c) {
    return json::array({c.cyan, c.magenta, c.yellow, c.black});
}

json anchorJson(const Anchor& anchor) {
    // The comparison is exact, so the short form is used only where readAnchor's corner() rebuilds
    // the very same anchor.
    if (anchor.in == anchor.anchor && anchor.out == anchor.anchor) return pointJson(anchor.anchor);
    return {{"anchor", pointJson(anchor.anchor)},
            {"in", pointJson(anchor.in)},
            {"out", pointJson(anchor.out)}};
}

json styleJson(const PaintStyle& style) {
    // A default-constructed json is null, which readStyle takes as "off". The colour of a paint
    // that is off is therefore not kept: after reading back it is the default one.
    return {{"fill", style.fill ? colourJson(style.fillColor) : json()},
            {"stroke", style.stroke ? colourJson(style.strokeColor) : json()},
            {"strokeWidth", style.strokeWidth},
            {"miterLimit", style.miterLimit},
            {"lineCap", style.lineCap},
            {"lineJoin", style.lineJoin}};
}

json artJson(const Art& art) {
    json value;
    switch (art.kind) {
        case ArtKind::path:
            value["kind"] = "path";
            value["closed"] = art.closed;
            value["anchors"] = json::array();
            for (const Anchor& anchor : art.anchors) value["anchors"].push_back(anchorJson(anchor));
            break;
        case ArtKind::group:
        case ArtKind::compoundPath:
            // Both kinds keep their content in children and differ in the JSON by name only.
            value["kind"] = art.kind == ArtKind::group ? "group" : "compound";
            value["children"] = json::array();
            for (const Art& child : art.children) value["children"].push_back(artJson(child));
            break;
        case ArtKind::pointText:
            value["kind"] = "text";
            value["text"] = utf8FromUtf16(art.text);
            value["anchor"] = pointJson(art.textAnchor);
            break;
    }
    // The style is written in full, so reading it back does not depend on the different defaults
    // of text and paths.
    value["style"] = styleJson(art.style);
    if (art.selected) value["selected"] = true;
    return value;
}

json layerJson(const Layer& layer) {
    json art = json::array();
    for (const Art& each : layer.art) art.push_back(artJson(each));
    return {{"title", utf8FromUtf16(layer.title)},
            {"editable", layer.editable},
            {"printable", layer.printable},
            {"visible", layer.visible},
            {"art", art}};
}

}  // namespace

// The closing edge is implied by the flag: a closed square takes four corners, without the first
// repeated at the end.
Art makePath(const std::vector<Point>& corners, bool closed) {
    Art path;
    for (Point p : corners) path.anchors.push_back(corner(p));
    path.closed = closed;
    return path;
}

// Also the source of the default text style for readArt, so a change of the paint here changes how
// text without a "style" is read.
Art makePointText(Point anchor, const std::u16string& text) {
    Art art;
    art.kind = ArtKind::pointText;
    art.textAnchor = anchor;
    art.text = text;
    art.style.stroke = false;
    art.style.fillColor = {0, 0, 0, 100};
    return art;
}

Layer makeLayer(const std::u16string& title, std::vector<Art> art) {
    Layer layer;
    layer.title = title;
    layer.art = std::move(art);
    return layer;
}

// The readers below report a bad value by throwing, and this is where it is caught; the JSON
// library's own errors derive from std::exception too. The caller gets a whole document or none,
// and why is written only on failure.
std::optional<Document> readDocumentJson(const std::string& text, std::string* why) {
    try {
        const json value = json::parse(text);
        Document document;
        document.width = value.at("width").get<double>();
        document.height = value.at("height").get<double>();
        for (const json& layer : value.at("layers")) document.layers.push_back(readLayer(layer));
        // Without the field the top layer is current, or -1 when there are no layers. The size is
        // cast to int because in an unsigned comparison -1 would turn into a huge number and be
        // refused. With two layers, 1 passes and 2 throws.
        document.currentLayer = value.value("currentLayer", document.layers.empty() ? -1 : 0);
        if (document.currentLayer >= static_cast<int>(document.layers.size())) {
            throw std::runtime_error("currentLayer is not a layer's index");
        }
        return document;
    } catch (const std::exception& error) {
        if (why) *why = error.what();
        return std::nullopt;
    }
}

std::string writeDocumentJson(const Document& document) {
    json layers = json::array();
    for (const Layer& layer : document.layers) layers.push_back(layerJson(layer));
    const json value = {{"width", document.width},
                        {"height", document.height},
                        {"currentLayer", document.currentLayer},
                        {"layers", layers}};
    return value.dump(1) + "\n";
}

// The first call, with no buffer, only measures; the second fills a string of exactly that size.
// "切割层" is 9 bytes and becomes 3 units. Empty text returns early because the Windows call treats a
// length of 0 as an error. The length is passed explicitly, so no terminator is counted. The cast
// relies on wchar_t being 16 bits wide on Windows.
std::u16string utf16FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int count = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), count, nullptr, 0);
    std::u16string result(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), count, reinterpret_cast<wchar_t*>(result.data()),
                        units);
    return result;
}

// Measures and then fills, as utf16FromUtf8 does. The last two arguments must be null for CP_UTF8,
// or the call fails.
std::string utf8FromUtf16(const std::u16string& text) {
    if (text.empty()) return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int count = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, count, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, count, result.data(), bytes, nullptr, nullptr);
    return result;
}

}  // namespace hostsim
