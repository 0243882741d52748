/*
 * Reads CSS text into rules and works out which declarations apply to an element of a pugixml
 * tree. StyleSheet::add strips comments, sets at-rules aside and stores one rule per selector, in
 * source order, which later breaks ties between equal specificities. Matching starts at a
 * selector's last compound and climbs the element's ancestors, with the results for descendant
 * combinators remembered in above_. The element's names and attribute values come through
 * ElementFacts. cascadedStyle puts presentation attributes, sheet rules and the style attribute
 * together for the few properties it resolves.
 */
#include "svg_css.h"

#include <algorithm>
#include <cctype>

#include "svg_units.h"

namespace tarnis::cli {

namespace {

std::string lower(std::string_view text) {
    std::string result(text);
    // std::tolower is undefined for negative values, hence the cast before bytes above 0x7F reach
    // it.
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

bool isIdentifierChar(char c) {
    // Bytes from 0x80 up count as identifier characters, so a UTF-8 name with non-ASCII letters
    // stays in one piece. A leading digit is accepted too.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::string withoutComments(std::string_view css) {
    std::string result;
    for (std::size_t i = 0; i < css.size();) {
        if (css.substr(i, 2) == "/*") {
            const std::size_t end = css.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            i = end + 2;
            result += ' ';
        } else {
            result += css[i++];
        }
    }
    return result;
}

// The offset after the block that opens at `open` ("{"), nested blocks included.
std::size_t afterBlock(std::string_view css, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < css.size(); ++i) {
        if (css[i] == '{') ++depth;
        // For "{a{b}c}d" the depth goes 1, 2, 1, 0 and the result is 7, the offset of "d". A block
        // that is never closed runs to the end of the text.
        if (css[i] == '}' && --depth == 0) return i + 1;
    }
    return css.size();
}

// Splits at `separator` outside parentheses and quotes.
std::vector<std::string_view> splitTopLevel(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    int depth = 0;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            // Inside quotes only the same quote character ends the string; separators, parentheses
            // and the other kind of quote are plain text there.
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == separator && depth == 0) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest is added even when empty, so n separators give n + 1 parts: "a;;b" yields "a", ""
    // and "b". Callers have to deal with empty parts. The parts are views into `text` and live no
    // longer than it does.
    parts.push_back(text.substr(start));
    return parts;
}

// Cuts the identifier off the front of the caller's view, which moves on past it. The result is
// empty, and the view unchanged, when the text does not start with an identifier character.
std::string_view takeIdentifier(std::string_view& text) {
    std::size_t length = 0;
    while (length < text.size() && isIdentifierChar(text[length])) ++length;
    const std::string_view identifier = text.substr(0, length);
    text.remove_prefix(length);
    return identifier;
}

bool hasWord(std::string_view list, std::string_view word) {
    while (!list.empty()) {
        while (!list.empty() && isBlank(list.front())) list.remove_prefix(1);
        std::size_t length = 0;
        while (length < list.size() && !isBlank(list[length])) ++length;
        // Whole words are compared, so "cut" is not found in "cutline". The length test keeps
        // trailing blanks from matching an empty word.
        if (length > 0 && list.substr(0, length) == word) return true;
        list.remove_prefix(length);
    }
    return false;
}

// [name<match>=value] on an attribute's value, as CSS compares them (an empty value matches none
// of the prefix, suffix and substring tests).
bool attributeMatches(char match, std::string_view value, std::string_view wanted) {
    switch (match) {
        case '=':
            return value == wanted;
        case '~':
            return hasWord(value, wanted);
        case '|':
            // The wanted value "en" matches "en" and "en-US" but not "english", because the
            // character after the prefix must be a hyphen.
            return value == wanted ||
                   (value.size() > wanted.size() && value.substr(0, wanted.size()) == wanted &&
                    value[wanted.size()] == '-');
        case '^':
            return !wanted.empty() && value.substr(0, wanted.size()) == wanted;
        case '$':
            return !wanted.empty() && value.size() >= wanted.size() &&
                   value.substr(value.size() - wanted.size()) == wanted;
        case '*':
            return !wanted.empty() && value.find(wanted) != std::string_view::npos;
        default:
            return false;
    }
}

// The parent of the topmost element is the document node, which is not an element; the null node
// returned for it ends every climb up the tree.
pugi::xml_node parentElement(const pugi::xml_node& node) {
    const pugi::xml_node parent = node.parent();
    return parent.type() == pugi::node_element ? parent : pugi::xml_node();
}

}  // namespace

std::vector<CssDeclaration> parseDeclarations(std::string_view text) {
    std::vector<CssDeclaration> declarations;
    // Splitting outside parentheses and quotes keeps a value such as
    // url(data:image/png;base64,...) whole.
    for (const std::string_view part : splitTopLevel(text, ';')) {
        // The first colon ends the property name; later ones, as in a URL, belong to the value.
        const std::size_t colon = part.find(':');
        if (colon == std::string_view::npos) continue;
        CssDeclaration declaration;
        declaration.property = lower(trimmed(part.substr(0, colon)));
        std::string_view value = trimmed(part.substr(colon + 1));
        // Only a last "!" followed by "important" is cut off, with blanks and letter case ignored:
        // "red ! IMPORTANT" gives the value "red" and the flag. Any other "!" stays in the value.
        const std::size_t bang = value.rfind('!');
        if (bang != std::string_view::npos &&
            lower(trimmed(value.substr(bang + 1))) == "important") {
            declaration.important = true;
            value = trimmed(value.substr(0, bang));
        }
        declaration.value = std::string(value);
        if (declaration.property.empty() || declaration.value.empty()) continue;
        declarations.push_back(std::move(declaration));
    }
    return declarations;
}

// Reads a selector from left to right into compounds and the combinators between them, so that
// combinators[k - 1] joins compounds k - 1 and k. "g.b > path" gives the compounds "g.b" and
// "path" and one '>'. Anything it cannot represent returns nullopt, since a selector read only in
// part would match the wrong elements.
std::optional<StyleSheet::Selector> StyleSheet::parseSelector(std::string_view text) {
    text = trimmed(text);
    Selector selector;
    selector.text = std::string(text);
    long ids = 0, classes = 0, types = 0;
    while (!text.empty()) {
        Compound compound;
        bool any = false;
        // A universal selector sets no test and adds no specificity, but it does count as a
        // compound.
        if (text.front() == '*') {
            text.remove_prefix(1);
            any = true;
        } else if (isIdentifierChar(text.front())) {
            compound.type = std::string(takeIdentifier(text));
            ++types;
            any = true;
        }
        while (!text.empty() && !isBlank(text.front()) && text.front() != '>') {
            const char kind = text.front();
            text.remove_prefix(1);
            if (kind == '#' || kind == '.') {
                const std::string_view name = takeIdentifier(text);
                if (name.empty()) return std::nullopt;
                if (kind == '#') {
                    compound.id = std::string(name);
                    ++ids;
                } else {
                    compound.classes.emplace_back(name);
                    ++classes;
                }
            } else if (kind == '[') {
                // The test runs to the first closing bracket.
                const std::size_t close = text.find(']');
                if (close == std::string_view::npos) return std::nullopt;
                std::string_view inside = trimmed(text.substr(0, close));
                text.remove_prefix(close + 1);
                Compound::AttributeTest test;
                const std::size_t equals = inside.find('=');
                if (equals == std::string_view::npos) {
                    test.name = std::string(inside);
                } else {
                    std::string_view name = trimmed(inside.substr(0, equals));
                    // The character before "=" chooses the comparison: in [class~=cut] the name is
                    // first read as "class~", then its last character moves to test.match.
                    if (!name.empty() &&
                        std::string_view("~|^$*").find(name.back()) != std::string_view::npos) {
                        test.match = name.back();
                        name.remove_suffix(1);
                    } else if (!name.empty() && !isIdentifierChar(name.back())) {
                        return std::nullopt;
                    } else {
                        test.match = '=';
                    }
                    test.name = std::string(trimmed(name));
                    std::string_view value = trimmed(inside.substr(equals + 1));
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front())
                        value = value.substr(1, value.size() - 2);
                    test.value = std::string(value);
                }
                // The "|" of an operator such as [lang|=en] has already been removed, so one still
                // in the name means a namespace prefix, which is not supported.
                if (test.name.empty() || test.name.find('|') != std::string::npos)
                    return std::nullopt;
                compound.attributes.push_back(std::move(test));
                // Attribute tests and pseudo-classes weigh as much as a class in the specificity.
                ++classes;
            } else if (kind == ':') {
                // For "::before" the first colon is consumed and the identifier at the second one
                // is empty, so it falls through to the rejection below.
                const std::string pseudo = lower(takeIdentifier(text));
                if (!text.empty() && text.front() == '(') return std::nullopt;
                // only-child is stored as both flags, as such an element is the first and the last
                // child at once.
                if (pseudo == "first-child" || pseudo == "only-child") compound.firstChild = true;
                if (pseudo == "last-child" || pseudo == "only-child") compound.lastChild = true;
                if (pseudo == "root") compound.root = true;
                if (pseudo != "first-child" && pseudo != "last-child" && pseudo != "only-child" &&
                    pseudo != "root")
                    return std::nullopt;  // the others, and pseudo-elements ("::before")
                ++classes;
            } else {
                return std::nullopt;  // other pseudo-classes and elements, namespaces, escapes
            }
            any = true;
        }
        // Reached when '>' stands where a compound should start, as in "> path" or "a > > b".
        if (!any) return std::nullopt;
        selector.compounds.push_back(std::move(compound));
        // The combinator to the next compound, if any.
        bool blank = false;
        while (!text.empty() && isBlank(text.front())) {
            text.remove_prefix(1);
            blank = true;
        }
        // The text was trimmed at the start, so blanks left here are followed by something, and no
        // combinator is recorded without a compound to follow.
        if (text.empty()) break;
        if (text.front() == '>') {
            text.remove_prefix(1);
            while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
            if (text.empty()) return std::nullopt;
            selector.combinators.push_back('>');
        } else if (blank) {
            selector.combinators.push_back(' ');
        } else {
            return std::nullopt;  // "+", "~" and whatever else
        }
    }
    // An empty selector, such as the part after the comma in "a,", is refused here. The upper
    // limit also bounds the recursion in matchesAt and matchesAbove, which goes down one compound
    // at a time.
    if (selector.compounds.empty() || selector.compounds.size() > kMaxCompounds)
        return std::nullopt;
    // "#a g.b > path" has one id, one class and two types: 1'000'000 + 1'000 + 2 = 1'001'002.
    // Comparing these numbers compares ids first, then classes, then types, as long as each of the
    // lower counts stays below 1'000.
    selector.specificity = ids * 1'000'000 + classes * 1'000 + types;
    return selector;
}

void StyleSheet::add(std::string_view cssText) {
    const std::string css = withoutComments(cssText);
    const std::string_view text = css;
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && isBlank(text[at])) ++at;
        // The HTML comment marks around old embedded style sheets are skipped, but the CSS between
        // them is read.
        if (text.substr(at, 4) == "<!--") {
            at += 4;
            continue;
        }
        if (text.substr(at, 3) == "-->") {
            at += 3;
            continue;
        }
        if (at >= text.size()) break;
        const std::size_t open = text.find('{', at);
        if (text[at] == '@') {
            // At-rules (@import, @media, @font-face...) are skipped: nothing is loaded.
            const std::size_t semicolon = text.find(';', at);
            // Whichever comes first ends the at-rule's prelude: "@import ...;" stops at the
            // semicolon, "@media print {...}" at the brace, and its whole block is passed over.
            // npos is the largest offset, so a missing mark loses the comparison; with both
            // missing, afterBlock returns the end of the text and the loop stops.
            const std::size_t end = std::min(semicolon, open);
            atRules_.emplace_back(trimmed(text.substr(at, end - at)));
            at = semicolon < open ? semicolon + 1 : afterBlock(text, open);
            continue;
        }
        if (open == std::string_view::npos) break;
        const std::size_t end = afterBlock(text, open);
        const std::string_view prelude = text.substr(at, open - at);
        // From `end - open` both braces are taken off. When the text ends without a closing brace
        // there is only the opening one to remove, so one character is given back: "a{b" has open
        // = 1 and end = 3, and the body is 3 - 1 - 2 + 1 = 1 character long.
        const std::string_view body = text.substr(
            open + 1, end - open - 2 + (end == text.size() && text.back() != '}' ? 1 : 0));
        at = end;
        std::vector<Selector> selectors;
        bool valid = true;
        for (const std::string_view part : splitTopLevel(prelude, ',')) {
            std::optional<Selector> selector = parseSelector(part);
            if (!selector) {
                valid = false;
                break;
            }
            selectors.push_back(std::move(*selector));
        }
        // One unreadable selector discards the whole list, as CSS demands; the prelude is kept in
        // unread_.
        if (!valid) {
            unread_.emplace_back(trimmed(prelude));
            continue;
        }
        const std::vector<CssDeclaration> declarations = parseDeclarations(body);
        // Each selector of a list becomes a rule of its own, because "g, #a" has a different
        // specificity for each half.
        for (Selector& selector : selectors) rules_.push_back({std::move(selector), declarations});
    }
}

// Tests one compound against one element, without looking at combinators. Every condition must
// hold, and an empty compound, from "*", accepts each element. Type, id and class are compared
// with their letter case.
bool StyleSheet::matches(const Compound& compound, const pugi::xml_node& element,
                         const ElementFacts& facts) {
    if (!compound.type.empty() && facts.name(element) != compound.type) return false;
    if (!compound.id.empty() && facts.attribute(element, "id") != compound.id) return false;
    if (!compound.classes.empty()) {
        const std::string classes = facts.attribute(element, "class");
        for (const std::string& name : compound.classes)
            if (!hasWord(classes, name)) return false;
    }
    for (const Compound::AttributeTest& test : compound.attributes) {
        // The attribute must exist whatever the comparison; with match 0 its presence is enough.
        if (!element.attribute(test.name.c_str())) return false;
        if (test.match != 0 &&
            !attributeMatches(test.match, facts.attribute(element, test.name.c_str()), test.value))
            return false;
    }
    if (compound.firstChild) {
        // Text and comments between elements do not count as siblings here.
        for (pugi::xml_node before = element.previous_sibling(); before;
             before = before.previous_sibling())
            if (before.type() == pugi::node_element) return false;
    }
    if (compound.lastChild) {
        for (pugi::xml_node after = element.next_sibling(); after; after = after.next_sibling())
            if (after.type() == pugi::node_element) return false;
    }
    if (compound.root && parentElement(element)) return false;
    return true;
}

// Tells whether compounds 0 to k match with compound k on this element. '>' allows only the parent
// to carry compound k - 1, while a blank lets any ancestor do so.
bool StyleSheet::matchesAt(const Selector& selector, std::size_t k, const pugi::xml_node& element,
                           const ElementFacts& facts) const {
    if (!matches(selector.compounds[k], element, facts)) return false;
    if (k == 0) return true;
    const pugi::xml_node parent = parentElement(element);
    if (!parent) return false;
    return selector.combinators[k - 1] == '>' ? matchesAt(selector, k - 1, parent, facts)
                                              : matchesAbove(selector, k - 1, parent, facts);
}

// Looks for compound k on `element` itself or above it; the caller passes the parent. An ancestor
// that fits compound k but fails further up does not end the search: for "a > b c", a nearer "b"
// without an "a" parent is passed over for one higher up.
bool StyleSheet::matchesAbove(const Selector& selector, std::size_t k,
                              const pugi::xml_node& element, const ElementFacts& facts) const {
    std::vector<const void*> path;
    bool result = false;
    for (pugi::xml_node at = element; at; at = parentElement(at)) {
        // The keys hold the addresses of the selector and the node, so an entry is valid only
        // while the rules stay in place and the tree is unchanged.
        const auto known = above_.find({&selector, k, at.internal_object()});
        if (known != above_.end()) {
            result = known->second;
            break;
        }
        path.push_back(at.internal_object());
        if (matchesAt(selector, k, at, facts)) {
            result = true;
            break;
        }
    }
    // The climb stops at the first success or known answer, so each node passed on the way shares
    // the result. Siblings then reuse their parent's entry and do not climb again.
    for (const void* on : path) above_[{&selector, k, on}] = result;
    return result;
}

// The declaration in the result points into the sheet's rules, and is null when no rule sets the
// property for this element.
StyleSheet::Winner StyleSheet::winner(const pugi::xml_node& element, std::string_view property,
                                      const ElementFacts& facts) const {
    Winner best;
    bool bestImportant = false;
    for (const Rule& rule : rules_) {
        const CssDeclaration* found = nullptr;
        for (const CssDeclaration& declaration : rule.declarations)
            if (declaration.property == property) found = &declaration;  // the last one counts
        if (!found || !matchesAt(rule.selector, rule.selector.compounds.size() - 1, element, facts))
            continue;
        // Importance is weighed before specificity, and ">=" gives a tie to the later rule. An
        // important declaration of specificity 1 beats a normal one of 1'000'000.
        const bool wins =
            !best.declaration || (found->important && !bestImportant) ||
            (found->important == bestImportant && rule.selector.specificity >= best.specificity);
        if (wins) {
            best = {found, rule.selector.specificity};
            bestImportant = found->important;
        }
    }
    return best;
}

std::vector<StyleSheet::RuleView> StyleSheet::rules() const {
    std::vector<RuleView> views;
    for (const Rule& rule : rules_) views.push_back({rule.selector.text, rule.declarations});
    return views;
}

std::vector<const CssDeclaration*> StyleSheet::matchingDeclarations(
    const pugi::xml_node& element, bool important, const ElementFacts& facts) const {
    std::vector<const Rule*> matching;
    for (const Rule& rule : rules_)
        if (!rule.declarations.empty() &&
            matchesAt(rule.selector, rule.selector.compounds.size() - 1, element, facts))
            matching.push_back(&rule);
    // The weakest rule comes first, so a caller that applies the declarations in order ends with
    // the strongest. The sort must be stable, or rules of equal specificity would lose their
    // source order.
    std::stable_sort(matching.begin(), matching.end(), [](const Rule* a, const Rule* b) {
        return a->selector.specificity < b->selector.specificity;
    });
    std::vector<const CssDeclaration*> declarations;
    for (const Rule* rule : matching)
        for (const CssDeclaration& declaration : rule->declarations)
            if (declaration.important == important) declarations.push_back(&declaration);
    return declarations;
}

// Keeps source order, not cascade order. The views point into the sheet's rules.
std::vector<std::string_view> StyleSheet::matchingSelectors(const pugi::xml_node& element,
                                                            const ElementFacts& facts) const {
    std::vector<std::string_view> selectors;
    for (const Rule& rule : rules_)
        if (!rule.declarations.empty() &&
            matchesAt(rule.selector, rule.selector.compounds.size() - 1, element, facts))
            selectors.push_back(rule.selector.text);
    return selectors;
}

GeometryStyle cascadedStyle(const pugi::xml_node& element, const StyleSheet& sheet,
                            const ElementFacts& facts) {
    std::vector<CssDeclaration> inline_;
    // Most style attributes are paint only ("fill:none;stroke:#e4002b"): parsed only when they
    // may hold a property read here.
    const std::string raw = lower(element.attribute("style").value());
    // "transform" also finds "transform-origin". A text with '&' or a backslash is parsed as well,
    // because a property name written with them could escape this plain search.
    if (raw.find("display") != std::string::npos || raw.find("visibility") != std::string::npos ||
        raw.find("transform") != std::string::npos || raw.find('&') != std::string::npos ||
        raw.find('\\') != std::string::npos)
        inline_ = parseDeclarations(facts.attribute(element, "style"));
    GeometryStyle style;
    auto resolve = [&](const char* property, std::optional<std::string>& out, bool* isCss) {
        // Ranks: 0 the presentation attribute, 1 a rule, 2 the style attribute, 3 an important
        // rule, 4 an important style attribute.
        int rank = -1;
        if (element.attribute(property)) {
            out = facts.attribute(element, property);
            rank = 0;
        }
        if (!sheet.empty()) {
            const StyleSheet::Winner rule = sheet.winner(element, property, facts);
            if (rule.declaration) {
                // A matching rule replaces the presentation attribute whatever its specificity.
                out = rule.declaration->value;
                rank = rule.declaration->important ? 3 : 1;
            }
        }
        for (const CssDeclaration& declaration : inline_) {
            if (declaration.property != property) continue;
            const int inlineRank = declaration.important ? 4 : 2;
            // ">=" lets the later of two equal inline declarations win. With an important rule at
            // rank 3, a normal inline declaration (2) is ignored and an important one (4) still
            // wins.
            if (inlineRank >= rank) {
                out = declaration.value;
                rank = inlineRank;
            }
        }
        // True when the value came from a rule or the style attribute; false for the presentation
        // attribute or when nothing set the property, which leaves `out` untouched.
        if (isCss) *isCss = rank > 0;
    };
    resolve("display", style.display, nullptr);
    resolve("visibility", style.visibility, nullptr);
    resolve("transform", style.transform, &style.transformIsCss);
    resolve("transform-origin", style.transformOrigin, nullptr);
    return style;
}

}  // namespace tarnis::cli
