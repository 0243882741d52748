#include "design_styles.h"

#include <cctype>
#include <optional>
#include <vector>

#include "svg_css.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// A design is read as plain SVG: its elements are unprefixed, anything prefixed is foreign.
class PlainElementFacts : public ElementFacts {
public:
    std::string_view name(const pugi::xml_node& element) const override {
        const std::string_view name = element.name();
        return name.find(':') == std::string_view::npos ? name : std::string_view();
    }
    std::string attribute(const pugi::xml_node& element, const char* name) const override {
        return element.attribute(name).value();
    }
};

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<pugi::xml_node> elementsUnder(pugi::xml_node root) {
    std::vector<pugi::xml_node> elements;
    std::vector<pugi::xml_node> stack{root};
    while (!stack.empty()) {
        const pugi::xml_node node = stack.back();
        stack.pop_back();
        if (node.type() != pugi::node_element) continue;
        elements.push_back(node);
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            stack.push_back(child);
    }
    return elements;
}

// librsvg reads every <style> element as CSS, whatever its type says.
bool isStyleElement(const pugi::xml_node& element) {
    return std::string_view(element.name()) == "style";
}

std::string styleText(const pugi::xml_node& style) {
    std::string css;
    for (const pugi::xml_node& child : style.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            css += child.value();
    return css;
}

// The first url(...) in a value that names something outside the design: anything but one of
// its own elements ("#id") or bytes in the value itself ("data:").
std::optional<std::string> outsideUrl(std::string_view value) {
    const std::string lowered = lower(value);
    for (std::size_t at = lowered.find("url("); at != std::string::npos;
         at = lowered.find("url(", at + 4)) {
        const std::size_t close = value.find(')', at);
        std::string_view inside =
            value.substr(at + 4, (close == std::string_view::npos ? value.size() : close) - at - 4);
        while (!inside.empty() && (std::isspace(static_cast<unsigned char>(inside.front())) ||
                                   inside.front() == '"' || inside.front() == '\''))
            inside.remove_prefix(1);
        if (inside.empty() || inside.front() == '#' || lower(inside.substr(0, 5)) == "data:")
            continue;
        return std::string(
            value.substr(at, close == std::string_view::npos ? std::string::npos : close + 1 - at));
    }
    return std::nullopt;
}

// Refuses what cannot be applied here as a renderer applies it to the design alone.
void requireSelfContained(const StyleSheet& sheet, const std::string& path) {
    for (const std::string& atRule : sheet.atRules())
        if (lower(atRule.substr(0, 7)) == "@import")
            throw UserError(path + ": its style sheet imports another (" + atRule +
                            "): tarnis reads no style sheet from outside a design; copy its "
                            "rules into the design's <style>");
    for (const StyleSheet::RuleView& rule : sheet.rules())
        for (const CssDeclaration& declaration : rule.declarations)
            if (const std::optional<std::string> url = outsideUrl(declaration.value))
                throw UserError(path + ": its style sheet's rule \"" + std::string(rule.selector) +
                                "\" names something outside the design (" + declaration.property +
                                ": " + *url +
                                "): tarnis fetches nothing for a design; put what it names into "
                                "the design itself");
    if (!sheet.unreadRules().empty())
        throw UserError(path + ": its style sheet's rule \"" + sheet.unreadRules().front() +
                        "\" has a selector tarnis does not apply (it applies type, class, id and "
                        "attribute selectors, :first-child, :last-child, :only-child and :root, "
                        "joined by blanks or \">\"), so the design would print other than it "
                        "looks: write the rule with those, or style the elements themselves");
}

// The element's own style block with the rules' declarations around it, in the cascade's order:
// rules, the style attribute, important rules, the attribute's important declarations. Written
// without "!important", the last declaration of each property wins, as the cascade decides.
// Nothing when no rule reaches the element.
std::optional<std::string> cascadedStyleAttribute(const pugi::xml_node& element,
                                                  const StyleSheet& sheet,
                                                  const ElementFacts& facts) {
    std::vector<const CssDeclaration*> ordered = sheet.matchingDeclarations(element, false, facts);
    const std::vector<const CssDeclaration*> important =
        sheet.matchingDeclarations(element, true, facts);
    if (ordered.empty() && important.empty()) return std::nullopt;
    const std::vector<CssDeclaration> own = parseDeclarations(element.attribute("style").value());
    for (const CssDeclaration& declaration : own)
        if (!declaration.important) ordered.push_back(&declaration);
    ordered.insert(ordered.end(), important.begin(), important.end());
    for (const CssDeclaration& declaration : own)
        if (declaration.important) ordered.push_back(&declaration);
    std::string style;
    for (const CssDeclaration* declaration : ordered) {
        if (!style.empty()) style += ';';
        style += declaration->property + ":" + declaration->value;
    }
    return style;
}

}  // namespace

void applyDesignStyleSheets(pugi::xml_node root, const std::string& path) {
    const std::vector<pugi::xml_node> elements = elementsUnder(root);
    StyleSheet sheet;
    std::vector<pugi::xml_node> styles;
    for (const pugi::xml_node& element : elements)
        if (isStyleElement(element)) {
            sheet.add(styleText(element));
            styles.push_back(element);
        }
    if (styles.empty()) return;
    requireSelfContained(sheet, path);
    // Every element's style found before any is changed: selectors may test the style attribute.
    const PlainElementFacts facts;
    std::vector<std::pair<pugi::xml_node, std::string>> restyled;
    for (const pugi::xml_node& element : elements)
        if (std::optional<std::string> style = cascadedStyleAttribute(element, sheet, facts))
            restyled.emplace_back(element, std::move(*style));
    for (auto& [element, style] : restyled) {
        pugi::xml_attribute attribute = element.attribute("style");
        if (!attribute) attribute = element.append_attribute("style");
        attribute.set_value(style.c_str());
    }
    for (pugi::xml_node style : styles) style.parent().remove_child(style);
}

}  // namespace tarnis::cli
