// XML-level helpers shared by the files that read and edit a sheet: element names in the SVG
// namespace, namespace prefixes, blank text, and positions in the source for messages.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnis::cli {

// "P" when the element declares xmlns:P="uri", searched from the root only (where editors put
// their declarations).
std::optional<std::string> declaredPrefix(const pugi::xml_node& root, const char* uri);

bool isBlankText(const char* text);
std::string_view trimmedText(std::string_view text);

// Line numbers of offsets into a text, from an index of its line starts built once: a message
// costs a search, and reading a sheet costs nothing until a message is made.
class LineIndex {
public:
    LineIndex() = default;
    explicit LineIndex(std::string_view text);
    // 1-based line and column of `offset`, or nothing for an offset outside the text.
    std::optional<std::size_t> line(std::ptrdiff_t offset) const;
    std::string lineAndColumn(std::ptrdiff_t offset) const;

private:
    std::vector<std::size_t> starts_;
    std::size_t size_ = 0;
};

}  // namespace tarnis::cli

namespace tarnis::cli {

// Appends a Unicode code point (at most 0x10FFFF) to `out` as UTF-8.
void appendUtf8(std::uint32_t code, std::string& out);

// The document is kept with its text as written (entity and character references included), so
// that it is written back byte for byte; these turn that raw text into what XML says it means:
// references replaced, and in attribute values literal tabs and line breaks made spaces. Internal
// general entities of the DOCTYPE are expanded; external ones are never loaded (their references
// stay as written). Expansion is bounded: an entity nested too deep, a value that grows too long,
// or a sheet whose entities expand too much in all are refused.
class XmlText {
public:
    static constexpr int kMaxEntityDepth = 16;
    static constexpr std::size_t kMaxValueLength = 1'000'000;
    static constexpr std::size_t kMaxExpansion = 20'000'000;

    XmlText() = default;
    // Reads the internal subset of a DOCTYPE (pugixml's value of the doctype node).
    XmlText(std::string_view doctype, std::string sheetName);

    bool hasEntities() const { return !entities_.empty(); }
    std::string attributeValue(std::string_view raw) const;
    std::string textValue(std::string_view raw) const;
    // The replacement text of an internal entity, raw; nothing for an unknown or external one.
    const std::string* entity(std::string_view name) const;

    // Raw text for a value the program writes: &, <, > and " as references, and in a document
    // that cannot hold every character (Latin-1, ASCII) each non-ASCII one as a character
    // reference.
    static std::string escaped(std::string_view value, bool asciiOnly);

private:
    void decode(std::string_view raw, bool attribute, int depth, std::string& out) const;

    std::unordered_map<std::string, std::string> entities_;
    std::string sheetName_;
    mutable std::size_t expanded_ = 0;
};

// Which elements are SVG ones: a name whose prefix (or the default namespace) is bound to the SVG
// namespace where it stands. Declarations are read from the root; a document that declares
// namespaces below its root has each element's ancestors searched.
class SvgNames {
public:
    SvgNames() = default;
    SvgNames(const pugi::xml_node& root, const XmlText& text);

    // The element's local name when it is an SVG element, else "".
    std::string_view of(const pugi::xml_node& node) const;
    // The prefix ("svg:" or "") the root gives SVG elements; how new elements are named.
    const std::string& rootPrefix() const { return rootPrefix_; }
    // "P:name" for the prefix the root binds to `uri` ("fallback:name" when none does).
    std::string qualified(const char* uri, const char* fallback, const char* name) const;
    // To be called when elements are added or removed: what was found for them is forgotten.
    void forgetScopes() const { scopes_.clear(); }

private:
    const std::string* uriOf(const pugi::xml_node& node, std::string_view prefix) const;

    std::unordered_map<std::string, std::string> rootUris_;  // prefix ("" default) -> uri
    std::string rootPrefix_;
    bool nestedDeclarations_ = false;
    const XmlText* text_ = nullptr;
    // With declarations below the root: for each attribute ("xmlns", "xmlns:P"), the namespace
    // found for each element asked about (null for none), so that each element is looked up
    // once however deep it stands.
    mutable std::unordered_map<std::string, std::unordered_map<const void*, const std::string*>>
        scopes_;
    mutable std::unordered_map<std::string, std::string> uris_;  // each namespace held once
};

}  // namespace tarnis::cli

namespace tarnis::cli {

// `bytes` converted from one encoding to another (iconv's names); nothing when they are not
// text of the first or cannot all be written in the second.
std::optional<std::string> recoded(std::string_view bytes, const char* from, const char* to);

}  // namespace tarnis::cli
