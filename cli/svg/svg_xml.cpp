/*
 * Gives a parsed sheet's raw XML its meaning: references and entities become characters, prefixes
 * become namespaces, offsets become line numbers, and bytes change encoding. XmlText comes first:
 * its constructor collects the entities of the DOCTYPE, and decode() replaces references from that
 * table. SvgNames is then built on the root and that XmlText, keeps a pointer to it, and must not
 * outlive it. Both hold mutable state behind const methods (the running expansion total, the
 * cached namespace lookups), so even a const call may change the object. LineIndex and recoded()
 * stand apart from these.
 */
#include "svg_xml.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "user_error.h"

namespace tarnis::cli {

// The first matching declaration in attribute order wins. A default xmlns="uri" does not count,
// since it has no prefix to give.
std::optional<std::string> declaredPrefix(const pugi::xml_node& root, const char* uri) {
    for (const pugi::xml_attribute& attribute : root.attributes()) {
        const std::string_view name = attribute.name();
        if (name.substr(0, 6) == "xmlns:" && std::string_view(attribute.value()) == uri)
            return std::string(name.substr(6));
    }
    return std::nullopt;
}

// Needs a non-null, null-terminated string; an empty one is blank. Only XML's four white space
// characters count, so a no-break space is text.
bool isBlankText(const char* text) {
    for (; *text != '\0'; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    return true;
}

// The result is a view into the caller's text and lives no longer than it does.
std::string_view trimmedText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Blank text has no first character to keep; returning here keeps npos out of the length
    // below.
    if (first == std::string_view::npos) return {};
    // For " ab " first is 1 and the last kept offset is 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

LineIndex::LineIndex(std::string_view text) : size_(text.size()) {
    starts_.push_back(0);
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1))
        starts_.push_back(at + 1);
}

// An offset equal to the size is accepted, so the end of the text has a position too. A
// default-built index has no starts and gives nothing.
std::optional<std::size_t> LineIndex::line(std::ptrdiff_t offset) const {
    if (offset < 0 || static_cast<std::size_t>(offset) > size_ || starts_.empty())
        return std::nullopt;
    const auto after =
        std::upper_bound(starts_.begin(), starts_.end(), static_cast<std::size_t>(offset));
    return static_cast<std::size_t>(after - starts_.begin());
}

// Columns count bytes, not characters. With starts 0 and 3, offset 4 gives "2:2"; an offset
// outside the text gives an empty string.
std::string LineIndex::lineAndColumn(std::ptrdiff_t offset) const {
    const std::optional<std::size_t> number = line(offset);
    if (!number) return "";
    const std::size_t column = static_cast<std::size_t>(offset) - starts_[*number - 1] + 1;
    return std::to_string(*number) + ":" + std::to_string(column);
}

namespace {

constexpr const char* kSvgUri = "http://www.w3.org/2000/svg";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Says where an entity's name ends in a declaration. It is looser than XML's own name rule:
// anything that is not a space or one of these delimiters belongs to the name.
bool isNameChar(char c) {
    return !isSpace(c) && c != '"' && c != '\'' && c != '>' && c != '<' && c != '%' && c != ';' &&
           c != '&' && c != '[' && c != ']';
}

// "#233" or "#xE9": the character, or nothing when it is not a character XML allows.
std::optional<std::uint32_t> characterReference(std::string_view name) {
    const bool hex = name.size() > 1 && name[1] == 'x';
    // Drops "#" or "#x". For "#xE9" the digits are "E9", worth 14 * 16 + 9 = 233.
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Eight digits at most fit 32 bits in either base, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t code = 0;
    for (const char c : digits) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
        code = code * (hex ? 16 : 10) + digit;
    }
    // Zero, surrogates and values past the last code point give nothing, and decode() then leaves
    // the reference as written.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return code;
}

std::optional<char> predefinedEntity(std::string_view name) {
    if (name == "amp") return '&';
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "quot") return '"';
    if (name == "apos") return '\'';
    return std::nullopt;
}

// Skips a quoted literal at `at` (on its opening quote); returns the offset after it.
std::size_t skipLiteral(std::string_view text, std::size_t at) {
    // An unclosed literal runs to the end of the text, which also ends the scanning loops of the
    // caller.
    const std::size_t end = text.find(text[at], at + 1);
    return end == std::string_view::npos ? text.size() : end + 1;
}

}  // namespace

// Does not check the code point: surrogates and values above 0x10FFFF must be kept out by the
// caller, as characterReference() does.
void appendUtf8(std::uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // 0xE9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // 0x20AC gives E2, 82, AC: four, six and six bits.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// One forward pass over the DOCTYPE. A DOCTYPE without an internal subset, or an empty one, leaves
// the table empty.
XmlText::XmlText(std::string_view doctype, std::string sheetName)
    : sheetName_(std::move(sheetName)) {
    std::size_t at = 0;
    // The internal subset starts at the first "[" outside the literals of the external id.
    while (at < doctype.size() && doctype[at] != '[') {
        at = doctype[at] == '"' || doctype[at] == '\'' ? skipLiteral(doctype, at) : at + 1;
    }
    while (at < doctype.size()) {
        // Comments go first and whole, so that a quote or an "<!ENTITY" inside one is not taken
        // for markup.
        if (doctype.substr(at, 4) == "<!--") {
            const std::size_t end = doctype.find("-->", at + 4);
            at = end == std::string_view::npos ? doctype.size() : end + 3;
            continue;
        }
        if (doctype.substr(at, 8) != "<!ENTITY") {
            if (doctype[at] == '<') {
                // Another declaration: to its closing ">", past the literals inside it.
                for (++at; at < doctype.size() && doctype[at] != '>';)
                    at = doctype[at] == '"' || doctype[at] == '\'' ? skipLiteral(doctype, at)
                                                                   : at + 1;
            }
            // Steps over the closing ">" or, between declarations, over one character.
            ++at;
            continue;
        }
        at += 8;
        while (at < doctype.size() && isSpace(doctype[at])) ++at;
        // A parameter entity ("% name") is read through to its end but not stored, because
        // "&name;" cannot refer to it.
        const bool parameter = at < doctype.size() && doctype[at] == '%';
        if (parameter) {
            ++at;
            while (at < doctype.size() && isSpace(doctype[at])) ++at;
        }
        const std::size_t nameStart = at;
        while (at < doctype.size() && isNameChar(doctype[at])) ++at;
        const std::string name(doctype.substr(nameStart, at - nameStart));
        while (at < doctype.size() && isSpace(doctype[at])) ++at;
        if (at < doctype.size() && (doctype[at] == '"' || doctype[at] == '\'')) {
            const std::size_t end = skipLiteral(doctype, at);
            // The literal without its quotes: for "abcd" quoted at offset 10, end is 16 and the
            // length 16 - 10 - 2 = 4. It is stored raw; decode() resolves the references in it on
            // use.
            const std::string_view literal = doctype.substr(at + 1, end - at - 2);
            // The first declaration of a name is the one that counts.
            if (!parameter && !name.empty()) entities_.emplace(name, std::string(literal));
            at = end;
        }
        // An external entity (SYSTEM or PUBLIC) is never loaded: its references stay as written.
        while (at < doctype.size() && doctype[at] != '>')
            at = doctype[at] == '"' || doctype[at] == '\'' ? skipLiteral(doctype, at) : at + 1;
        ++at;
    }
}

// The pointer stays good as long as this object is neither changed nor destroyed; the table is
// filled only by the constructor.
const std::string* XmlText::entity(std::string_view name) const {
    const auto found = entities_.find(std::string(name));
    return found == entities_.end() ? nullptr : &found->second;
}

// Appends to `out`, which the recursion shares, so the length limit sees the whole value so far
// and not just one entity's part. A reference's own character is appended directly: "&#10;" in an
// attribute stays a line break, while a literal one becomes a space.
void XmlText::decode(std::string_view raw, bool attribute, int depth, std::string& out) const {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '&') {
            if (attribute && (c == '\t' || c == '\n' || c == '\r')) {
                // "\r\n" makes one space: the "\r" gives it and the "\n" after it is dropped.
                if (!(c == '\n' && i > 0 && raw[i - 1] == '\r')) out += ' ';
            } else {
                out += c;
            }
            continue;
        }
        const std::size_t end = raw.find(';', i + 1);
        // Names of up to 63 characters are looked at. Beyond that, or without a ";", the "&" is
        // plain text and the loop goes on with the next character.
        if (end == std::string_view::npos || end - i > 64) {
            out += c;
            continue;
        }
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        if (!name.empty() && name[0] == '#') {
            if (const std::optional<std::uint32_t> code = characterReference(name)) {
                appendUtf8(*code, out);
                i = end;
                continue;
            }
        } else if (const std::optional<char> predefined = predefinedEntity(name)) {
            out += *predefined;
            i = end;
            continue;
        } else if (const std::string* replacement = entity(name)) {
            // The value itself is depth 0, so 16 levels of entities expand and a 17th throws. This
            // is also what stops an entity that refers to itself.
            if (depth >= kMaxEntityDepth)
                throw UserError(sheetName_ + ": the entity &" + std::string(name) +
                                "; is nested more than " + std::to_string(kMaxEntityDepth) +
                                " deep, the most this program expands");
            // Text counts once for each level it passes through: an entity of 10 characters inside
            // one that adds 2 more counts 10 + 12 = 22. The total runs over the life of the
            // object, so decoding the same value twice counts twice.
            const std::size_t before = out.size();
            decode(*replacement, attribute, depth + 1, out);
            expanded_ += out.size() - before;
            if (expanded_ > kMaxExpansion)
                throw UserError(sheetName_ + ": its entities expand to more than " +
                                std::to_string(kMaxExpansion / 1'000'000) +
                                " million characters in all, the most this program expands");
            i = end;
            continue;
        }
        out += c;  // an external or unknown entity, or a broken reference: kept as written
    }
    if (out.size() > kMaxValueLength)
        throw UserError(sheetName_ + ": a value grows past " +
                        std::to_string(kMaxValueLength / 1'000'000) +
                        " million characters when its entities are expanded, the most this "
                        "program expands");
}

std::string XmlText::attributeValue(std::string_view raw) const {
    // Values with nothing to replace, the usual case, are copied without decoding.
    if (raw.find_first_of("&\t\n\r") == std::string_view::npos) return std::string(raw);
    std::string out;
    decode(raw, true, 0, out);
    return out;
}

std::string XmlText::textValue(std::string_view raw) const {
    // Line breaks and tabs are kept in text, so only "&" calls for decoding.
    if (raw.find('&') == std::string_view::npos) return std::string(raw);
    std::string out;
    decode(raw, false, 0, out);
    return out;
}

// Takes a plain value, not raw text: an "&amp;" passed in would come out as "&amp;amp;".
std::string XmlText::escaped(std::string_view value, bool asciiOnly) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (c < 0x80 || !asciiOnly)
            out += static_cast<char>(c);
        else {
            // One UTF-8 sequence as a character reference.
            const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            // The lead byte keeps its payload bits and each following byte adds six. C3 A9 gives
            // 3, then 3 * 64 + 41 = 233, written "&#233;". The size test stops at a sequence cut
            // short.
            std::uint32_t code = c & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
            for (int k = 1; k < length && i + 1 < value.size(); ++k)
                code = (code << 6) | (static_cast<unsigned char>(value[++i]) & 0x3F);
            out += "&#" + std::to_string(code) + ";";
        }
    }
    return out;
}

// Records the root's declarations, then walks the tree to learn whether any element below declares
// a namespace. That answer picks between the quick lookup and the ancestor search in uriOf().
SvgNames::SvgNames(const pugi::xml_node& root, const XmlText& text) : text_(&text) {
    for (const pugi::xml_attribute& attribute : root.attributes()) {
        const std::string_view name = attribute.name();
        if (name == "xmlns")
            rootUris_[""] = text.attributeValue(attribute.value());
        else if (name.substr(0, 6) == "xmlns:")
            rootUris_[std::string(name.substr(6))] = text.attributeValue(attribute.value());
    }
    const std::string_view rootName = root.name();
    const std::size_t colon = rootName.find(':');
    // The colon is kept, so the prefix can be put straight before a local name.
    rootPrefix_ = colon == std::string_view::npos ? "" : std::string(rootName.substr(0, colon + 1));
    // Depth first without recursion, so deep nesting costs no stack. The climb stops at the root,
    // so the walk does not stray to the nodes after it.
    for (pugi::xml_node node = root.first_child(); node && node != root;) {
        if (node.type() == pugi::node_element) {
            for (const pugi::xml_attribute& attribute : node.attributes()) {
                const std::string_view name = attribute.name();
                if (name.substr(0, 5) == "xmlns" && (name.size() == 5 || name[5] == ':'))
                    nestedDeclarations_ = true;
            }
        }
        // One nested declaration settles the matter; the rest need not be walked.
        if (nestedDeclarations_) break;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        if (node != root) node = node.next_sibling();
    }
}

// Null means that the prefix is not bound where the node stands.
const std::string* SvgNames::uriOf(const pugi::xml_node& node, std::string_view prefix) const {
    const std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
    if (!nestedDeclarations_) {
        const auto found = rootUris_.find(std::string(prefix));
        return found == rootUris_.end() ? nullptr : &found->second;
    }
    std::unordered_map<const void*, const std::string*>& known = scopes_[attribute];
    std::vector<const void*> path;
    const std::string* uri = nullptr;
    // Climbs to the nearest declaration, which overrides those further out, or to an ancestor
    // whose answer is already cached.
    for (pugi::xml_node at = node; at && at.type() == pugi::node_element; at = at.parent()) {
        const auto found = known.find(at.internal_object());
        if (found != known.end()) {
            uri = found->second;
            break;
        }
        path.push_back(at.internal_object());
        if (const pugi::xml_attribute declared = at.attribute(attribute.c_str())) {
            const std::string value = text_->attributeValue(declared.value());
            // The cached pointers aim at strings in uris_, whose elements stay in place when the
            // map grows. Equal namespaces share one string.
            uri = &uris_.emplace(value, value).first->second;
            break;
        }
    }
    // Every element passed on the way has the same answer, null included, so a sibling's later
    // lookup stops at their parent. The keys are node addresses, which is why forgetScopes() must
    // follow a removal: a new element could take an old address.
    for (const void* on : path) known[on] = uri;
    return uri;
}

// The view points into the node's own name and is good only while that name stands.
std::string_view SvgNames::of(const pugi::xml_node& node) const {
    if (node.type() != pugi::node_element) return "";
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? "" : name.substr(0, colon);
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    // For "svg:rect" under a root prefix "svg:", 3 + 1 matches the stored length 4 and the letters
    // agree. With declarations below the root the same prefix may mean something else, so this is
    // skipped.
    if (!nestedDeclarations_) {
        // The common case, without a lookup: the root's own prefix.
        if (rootPrefix_.size() == prefix.size() + (colon == std::string_view::npos ? 0 : 1) &&
            std::string_view(rootPrefix_).substr(0, prefix.size()) == prefix)
            return local;
    }
    const std::string* uri = uriOf(node, prefix);
    return uri && *uri == kSvgUri ? local : "";
}

// The default namespace is passed over, because attributes without a prefix do not take it. If
// several prefixes are bound to `uri`, which one comes back is not defined. Nothing is declared
// here, not even the fallback.
std::string SvgNames::qualified(const char* uri, const char* fallback, const char* name) const {
    for (const auto& [prefix, bound] : rootUris_)
        if (!prefix.empty() && bound == uri) return prefix + ":" + name;
    return std::string(fallback) + ":" + name;
}

std::optional<std::string> recoded(std::string_view bytes, const char* from, const char* to) {
    // Closes the handle on every way out.
    struct Converter {
        iconv_t handle;
        ~Converter() {
            if (handle != reinterpret_cast<iconv_t>(-1)) iconv_close(handle);
        }
    } converter{iconv_open(to, from)};
    if (converter.handle == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    // iconv wants a pointer to non-const input, hence the copy.
    std::string input(bytes);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[16384];
    // iconv moves `in` and `inLeft` along, so each round takes up where the last stopped. Empty
    // input gives an empty string.
    while (inLeft > 0) {
        char* outAt = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(converter.handle, &in, &inLeft, &outAt, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outAt - buffer));
        // E2BIG only says that the buffer is full; its contents are already appended and the next
        // round goes on. Any other error means invalid, cut short or unwritable text, and the
        // partial result is dropped.
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) return std::nullopt;
    }
    return out;
}

}  // namespace tarnis::cli
