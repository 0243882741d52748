// Reading a sheet: its encoding, the XML document kept as written, the checks that it is an SVG
// sheet, and its page.
#include <cctype>
#include <fstream>
#include <sstream>

#include "svg_sheet.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// The document is kept as written: references are not replaced and line breaks are not
// normalised, so that what the program does not change is written back byte for byte (XmlText
// gives the values their meaning).
constexpr unsigned int kParseOptions = pugi::parse_cdata | pugi::parse_comments |
                                       pugi::parse_doctype | pugi::parse_pi |
                                       pugi::parse_declaration | pugi::parse_ws_pcdata;

bool startsWith(std::string_view text, std::string_view bytes) {
    return text.substr(0, bytes.size()) == bytes;
}

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// The encoding an ASCII-compatible document declares in its XML declaration; "" without one.
std::string declaredEncoding(std::string_view text) {
    if (startsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
    if (!startsWith(text, "<?xml")) return "";
    text = text.substr(0, text.find("?>"));
    const std::size_t at = text.find("encoding");
    if (at == std::string_view::npos) return "";
    std::size_t quote = text.find_first_of("\"'", at);
    if (quote == std::string_view::npos) return "";
    const std::size_t end = text.find(text[quote], quote + 1);
    if (end == std::string_view::npos) return "";
    return std::string(text.substr(quote + 1, end - quote - 1));
}

// Pugixml writes every attribute between double quotes; a value that held one between single
// quotes gets it as a reference.
void quoteForDoubleQuotes(pugi::xml_node root) {
    for (pugi::xml_node node = root; node;) {
        for (pugi::xml_attribute attribute : node.attributes()) {
            const std::string_view value = attribute.value();
            if (value.find('"') == std::string_view::npos) continue;
            std::string quoted;
            for (const char c : value)
                quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
            attribute.set_value(quoted.c_str());
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != root && !node.next_sibling()) node = node.parent();
        node = node == root ? pugi::xml_node() : node.next_sibling();
    }
}

}  // namespace

SvgSheet::SvgSheet()
    : document_(std::make_unique<pugi::xml_document>()), xmlText_(std::make_unique<XmlText>()) {}
SvgSheet::SvgSheet(SvgSheet&&) noexcept = default;
SvgSheet& SvgSheet::operator=(SvgSheet&&) noexcept = default;
SvgSheet::~SvgSheet() = default;

SvgSheet SvgSheet::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UserError("cannot read " + path + ": no such file, or not readable");
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) throw UserError("cannot read " + path);
    return fromText(text.str(), path);
}

SvgSheet SvgSheet::fromText(std::string text, std::string name) {
    SvgSheet sheet;
    sheet.name_ = std::move(name);
    sheet.source_ = std::move(text);
    sheet.readEncoding();
    sheet.readDocument();
    sheet.readPage();
    if (sheet.layers().empty())
        throw UserError(
            sheet.name_ +
            " has no layers: a sheet holds its paths to cut on a layer (a top-level group) "
            "titled " +
            std::string(layer_title::cut) +
            ", or the title given with --cut-layer, and those to "
            "crease on one titled " +
            std::string(layer_title::crease) +
            " (--crease-layer); a design saved as plain SVG is made into sheets, with the cut line "
            "around it, by `tarnis impose " +
            sheet.name_ + " --sheet A4 --out DIR`");
    return sheet;
}

// The file is read as UTF-8 whatever its encoding, and written back in its own: UTF-8, UTF-16 or
// UTF-32 (by their byte order marks or the first characters), ISO-8859-1 or US-ASCII (as
// declared). Any other is refused here, before anything is spent on the sheet, since the sheet
// could not be written back as it was.
void SvgSheet::readEncoding() {
    static constexpr struct {
        std::string_view start;
        const char* encoding;
        bool mark;
    } kUnicodeStarts[] = {
        {{"\xFF\xFE\0\0", 4}, "UTF-32LE", true}, {{"\0\0\xFE\xFF", 4}, "UTF-32BE", true},
        {"\xFF\xFE", "UTF-16LE", true},          {"\xFE\xFF", "UTF-16BE", true},
        {{"<\0\0\0", 4}, "UTF-32LE", false},     {{"\0\0\0<", 4}, "UTF-32BE", false},
        {{"<\0?\0", 4}, "UTF-16LE", false},      {{"\0<\0?", 4}, "UTF-16BE", false},
    };
    for (const auto& start : kUnicodeStarts) {
        if (!startsWith(source_, start.start)) continue;
        encoding_ = start.encoding;
        if (start.mark) byteOrderMark_ = std::string(start.start);
        const std::optional<std::string> utf8 = recoded(
            std::string_view(source_).substr(byteOrderMark_.size()), encoding_.c_str(), "UTF-8");
        if (!utf8) throw UserError(name_ + " is not " + encoding_ + " text, as it begins");
        source_ = *utf8;
        return;
    }
    const std::string declared = upper(declaredEncoding(source_));
    if (declared.empty() || declared == "UTF-8" || declared == "UTF8") return;
    if (declared == "ISO-8859-1" || declared == "ISO_8859-1" || declared == "LATIN1" ||
        declared == "LATIN-1" || declared == "L1") {
        encoding_ = "ISO-8859-1";
    } else if (declared == "US-ASCII" || declared == "ASCII") {
        encoding_ = "US-ASCII";
    } else {
        throw UserError(name_ + " is written in the encoding " + declaredEncoding(source_) +
                        ", which this program cannot write back: save it as UTF-8");
    }
    unicode_ = false;
    const std::optional<std::string> utf8 = recoded(source_, encoding_.c_str(), "UTF-8");
    if (!utf8)
        throw UserError(name_ + " is not " + encoding_ + " text, as its XML declaration says");
    source_ = *utf8;
}

void SvgSheet::readDocument() {
    const pugi::xml_parse_result parsed =
        document_->load_buffer(source_.data(), source_.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed)
        throw UserError(name_ + " is not an XML file: " + parsed.description() + " at " +
                        LineIndex(source_).lineAndColumn(parsed.offset));
    for (const pugi::xml_node& node : document_->children())
        if (node.type() == pugi::node_doctype)
            xmlText_ = std::make_unique<XmlText>(node.value(), name_);

    root_ = document_->document_element();
    quoteForDoubleQuotes(root_);
    names_ = SvgNames(root_, *xmlText_);
    const std::string_view rootName = root_.name();
    const std::size_t colon = rootName.find(':');
    const std::string_view local =
        colon == std::string_view::npos ? rootName : rootName.substr(colon + 1);
    const std::string xmlns = colon == std::string_view::npos
                                  ? "xmlns"
                                  : "xmlns:" + std::string(rootName.substr(0, colon));
    if (local != "svg")
        throw UserError(name_ + " is not an SVG document: its root element is <" +
                        std::string(rootName) + ">, not <svg>");
    if (value(root_, xmlns.c_str()) != kSvgNamespace)
        throw UserError(name_ + " is not an SVG document: its <" + std::string(rootName) +
                        "> does not declare the SVG namespace (" + xmlns + "=\"" + kSvgNamespace +
                        "\")");
    svgPrefix_ = names_.rootPrefix();
}

std::string SvgSheet::value(const pugi::xml_node& element, const char* attribute) const {
    return xmlText_->attributeValue(element.attribute(attribute).value());
}

void SvgSheet::setValue(pugi::xml_node element, const char* attribute, std::string_view value) {
    pugi::xml_attribute target = element.attribute(attribute);
    if (!target) target = element.append_attribute(attribute);
    target.set_value(XmlText::escaped(value, !unicode_).c_str());
}

}  // namespace tarnis::cli
