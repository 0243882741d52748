// The CSS that decides where and whether a shape is drawn: style sheets (<style> elements), the
// style attribute and presentation attributes, cascaded for the properties that matter to a
// cutting job (display, visibility, transform, transform-origin).
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnis::cli {

struct CssDeclaration {
    std::string property;  // lower case
    std::string value;     // trimmed, without "!important"
    bool important = false;
};

// "fill:red; display : none !important" as declarations; broken ones are left out, as CSS does.
std::vector<CssDeclaration> parseDeclarations(std::string_view text);

// What a selector needs to know of an element: its SVG name ("" for another element) and its
// attribute values.
class ElementFacts {
public:
    virtual ~ElementFacts() = default;
    virtual std::string_view name(const pugi::xml_node& element) const = 0;
    virtual std::string attribute(const pugi::xml_node& element, const char* name) const = 0;
};

// The rules of a document's style sheets. Selectors: type, universal, class, id, attribute
// ([a], [a=v], [a~=v], [a|=v], [a^=v], [a$=v], [a*=v]), :first-child, :last-child, :only-child,
// :root, descendant and child combinators, grouped with commas. A rule with any other selector,
// or one of more than kMaxCompounds parts, is dropped whole, as CSS drops what it cannot read, and
// its selector kept in unreadRules(); at-rules are skipped (nothing is ever fetched) and kept in
// atRules().
class StyleSheet {
public:
    static constexpr std::size_t kMaxCompounds = 16;

    void add(std::string_view css);
    bool empty() const { return rules_.empty(); }

    // Each rule read, one per selector of a group: its selector as written, its declarations.
    struct RuleView {
        std::string_view selector;
        const std::vector<CssDeclaration>& declarations;
    };
    std::vector<RuleView> rules() const;
    // The selectors of the rules dropped, as written ("path:nth-child(2)").
    const std::vector<std::string>& unreadRules() const { return unread_; }
    // The at-rules skipped, up to their block or semicolon ("@import url(more.css)").
    const std::vector<std::string>& atRules() const { return atRules_; }

    // The declarations of every rule that matches the element, of one importance, from the one
    // that counts least to the one that wins (specificity, then order): written in this order
    // into one declaration block, they style the element as the cascade does.
    std::vector<const CssDeclaration*> matchingDeclarations(const pugi::xml_node& element,
                                                            bool important,
                                                            const ElementFacts& facts) const;
    // The selectors of the rules with declarations that match the element, in document order.
    std::vector<std::string_view> matchingSelectors(const pugi::xml_node& element,
                                                    const ElementFacts& facts) const;

    // The declaration of `property` that wins among the matching rules (importance, then
    // specificity, then order), with its rank for comparing with the style attribute's.
    struct Winner {
        const CssDeclaration* declaration = nullptr;
        long specificity = 0;
    };
    Winner winner(const pugi::xml_node& element, std::string_view property,
                  const ElementFacts& facts) const;

private:
    struct Compound {
        std::string type;  // "" for any
        std::string id;
        std::vector<std::string> classes;
        struct AttributeTest {
            std::string name, value;
            // 0: present, '=': equal, '~': one of its words, '|': equal or followed by "-",
            // '^': starts with, '$': ends with, '*': contains
            char match = 0;
        };
        std::vector<AttributeTest> attributes;
        bool firstChild = false;
        bool lastChild = false;
        bool root = false;
    };
    struct Selector {
        std::string text;
        std::vector<Compound> compounds;  // left to right
        std::vector<char> combinators;    // between them: ' ' descendant, '>' child
        long specificity = 0;
    };
    struct Rule {
        Selector selector;
        std::vector<CssDeclaration> declarations;
    };

    static std::optional<Selector> parseSelector(std::string_view text);
    static bool matches(const Compound& compound, const pugi::xml_node& element,
                        const ElementFacts& facts);
    // Whether the selector's compounds up to k match, compound k on the element itself.
    bool matchesAt(const Selector& selector, std::size_t k, const pugi::xml_node& element,
                   const ElementFacts& facts) const;
    // The same with compound k on the element or any of its ancestors, remembered for every
    // element on the way: each answer is found once, however deep the document nests.
    bool matchesAbove(const Selector& selector, std::size_t k, const pugi::xml_node& element,
                      const ElementFacts& facts) const;

    struct MemoKey {
        const Selector* selector;
        std::size_t k;
        const void* element;
        bool operator==(const MemoKey& other) const {
            return selector == other.selector && k == other.k && element == other.element;
        }
    };
    struct MemoHash {
        std::size_t operator()(const MemoKey& key) const {
            return std::hash<const void*>()(key.element) ^
                   (std::hash<const void*>()(key.selector) << 1) ^ (key.k << 7);
        }
    };

    std::vector<Rule> rules_;  // in document order
    std::vector<std::string> unread_;
    std::vector<std::string> atRules_;
    mutable std::unordered_map<MemoKey, bool, MemoHash> above_;
};

// The geometry properties of one element after the cascade; nothing where no declaration and no
// attribute gives one. `transformIsCss` tells the CSS grammar (units required) from the
// attribute's.
struct GeometryStyle {
    std::optional<std::string> display;
    std::optional<std::string> visibility;
    std::optional<std::string> transform;
    bool transformIsCss = false;
    std::optional<std::string> transformOrigin;
};

GeometryStyle cascadedStyle(const pugi::xml_node& element, const StyleSheet& sheet,
                            const ElementFacts& facts);

}  // namespace tarnis::cli
