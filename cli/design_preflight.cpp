/*
 * Gathers warnings about how a loaded design will print: fonts that will be replaced by others,
 * and artwork that reaches past the page. A PDF's page is checked against its file, read again
 * through poppler, while the other kinds have their SVG element walked for the font families their
 * text uses; fontconfig tells what would be drawn instead. The edge check measures the SVG element
 * through librsvg whatever the kind. A document that cannot be parsed or measured adds no warning.
 */
#include "design_preflight.h"

#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <poppler.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "files.h"
#include "library_owners.h"
#include "svg_number.h"
#include "text.h"

namespace tarnis::cli {

namespace {

// ---- Fonts ----------------------------------------------------------------------------------

struct PatternDestroy {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternOwner = std::unique_ptr<FcPattern, PatternDestroy>;

// A font's name as names are compared: letters and digits only, in lower case ("DejaVu Sans"
// and "DejaVuSans" are one).
std::string comparable(const std::string& name) {
    // The casts matter: the character functions are undefined for negative values, which bytes
    // beyond ASCII can be where char is signed.
    std::string out;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// One name is the other with more words: "Arial" and "ArialMT", "DejaVu Sans" and "DejaVu Sans
// Bold" name the same family.
bool sameFamily(const std::string& a, const std::string& b) {
    const std::string x = comparable(a), y = comparable(b);
    // An empty string is a prefix of every name, so a name with no letters or digits left would
    // otherwise match any family.
    if (x.empty() || y.empty()) return false;
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test: "arialmt" begins with "arial".
    return x.rfind(y, 0) == 0 || y.rfind(x, 0) == 0;
}

// What fontconfig chooses for these families in order of preference, as librsvg's text gets it:
// every family name the chosen font goes by (its names in several languages).
std::vector<std::string> matchedFamilies(const std::vector<std::string>& families) {
    const PatternOwner pattern(FcPatternCreate());
    for (const std::string& family : families)
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitutions must come before the match: the first applies the configuration's rules
    // and aliases, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const PatternOwner match(FcFontMatch(nullptr, pattern.get(), &result));
    std::vector<std::string> names;
    FcChar8* name = nullptr;
    // The strings belong to `match`, so they are copied before it is freed. The loop ends at the
    // first index without a name; with no match the list stays empty.
    for (int i = 0; match && FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch;
         ++i)
        names.push_back(reinterpret_cast<const char*>(name));
    return names;
}

bool isGenericFamily(const std::string& family) {
    // Spelt as comparable() leaves them: "sans-serif" becomes "sansserif" and "system-ui" becomes
    // "systemui".
    static const std::set<std::string> generic = {"serif",   "sansserif", "monospace",
                                                  "cursive", "fantasy",   "systemui"};
    return generic.count(comparable(family)) > 0;
}

// The families of a CSS font-family value, in order, without their quotes.
std::vector<std::string> familyList(const std::string& value) {
    std::vector<std::string> families;
    std::size_t start = 0;
    // The last piece ends at size(), which puts `start` one past it and ends the loop. An empty
    // value is gone through once and its empty piece dropped.
    while (start <= value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string::npos) end = value.size();
        std::string family = value.substr(start, end - start);
        const auto keep = [](char c) { return c != ' ' && c != '\t' && c != '"' && c != '\''; };
        // Blanks and quotes go from both ends only, so the space inside 'DejaVu Sans' stays. A
        // piece of nothing else is emptied here, and the second erase then has nothing to do.
        family.erase(family.begin(), std::find_if(family.begin(), family.end(), keep));
        family.erase(std::find_if(family.rbegin(), family.rend(), keep).base(), family.end());
        if (!family.empty()) families.push_back(family);
        start = end + 1;
    }
    return families;
}

// An element's own font-family: its style attribute's, else its presentation attribute's.
std::optional<std::string> ownFontFamily(const pugi::xml_node& element) {
    // The style attribute is read first because in CSS it outranks a presentation attribute. No
    // value at all is told apart from an empty one, so that the caller knows when to inherit.
    const std::string style = element.attribute("style").value();
    for (std::size_t start = 0; start < style.size();) {
        std::size_t end = style.find(';', start);
        if (end == std::string::npos) end = style.size();
        const std::string declaration = style.substr(start, end - start);
        const std::size_t colon = declaration.find(':');
        // Comparing through comparable() drops the hyphen, the blanks around the name and its
        // case, so " Font-Family " is found too.
        if (colon != std::string::npos && comparable(declaration.substr(0, colon)) == "fontfamily")
            return declaration.substr(colon + 1);
        start = end + 1;
    }
    if (const pugi::xml_attribute a = element.attribute("font-family")) return a.value();
    return std::nullopt;
}

// The font-family values the design's text is drawn in, each once, in document order.
std::vector<std::string> textFontFamilies(const std::string& element) {
    // Reading attributes is enough here, as the element comes with its style sheets already
    // applied to its elements.
    pugi::xml_document document;
    if (!document.load_string(element.c_str(), pugi::parse_default | pugi::parse_ws_pcdata))
        return {};
    std::vector<std::string> found;
    // A node still to visit, with the font-family in force at its parent.
    struct Visit {
        pugi::xml_node node;
        std::string family;
    };
    std::vector<Visit> stack{{document.document_element(), ""}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        const pugi::xml_node node = visit.node;
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            const std::string text = node.value();
            const bool visible = text.find_first_not_of(" \t\r\n") != std::string::npos;
            // Text with no family named anywhere above it asks for no particular font, so there is
            // nothing to report for it.
            if (visible && !visit.family.empty() &&
                std::find(found.begin(), found.end(), visit.family) == found.end())
                found.push_back(visit.family);
            continue;
        }
        if (node.type() != pugi::node_element) continue;
        const std::string name = node.name();
        // The text in these elements is never drawn, so their whole subtree is passed over.
        if (name == "style" || name == "script" || name == "title" || name == "desc" ||
            name == "metadata")
            continue;
        // Inheritance: a group set in A that holds one text without a family and one set in B
        // yields A, then B.
        const std::string family = ownFontFamily(node).value_or(visit.family);
        // Pushed last to first, so that the first child is popped first and the walk keeps
        // document order.
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            stack.push_back({child, family});
    }
    return found;
}

std::string fontSubstituted(const std::string& name, const std::string& design,
                            const std::string& substitute) {
    return design + ": the font \"" + name + "\" is not installed: its text is printed in \"" +
           substitute + "\" instead";
}

// Only the first family of each value counts as the one wanted: when fontconfig falls to the
// second in the list, that is reported as a substitution too.
void svgFontWarnings(const LoadedDesign& design, std::vector<std::string>& warnings) {
    for (const std::string& value : textFontFamilies(design.element)) {
        const std::vector<std::string> families = familyList(value);
        // A generic name asks for whatever font the system maps to it, so any choice fulfils it.
        if (families.empty() || isGenericFamily(families.front())) continue;
        const std::vector<std::string> chosen = matchedFamilies(families);
        if (chosen.empty()) continue;
        // Equality and not sameFamily(): by prefix, "Arial" would pass as installed when "Arial
        // Black" was chosen. Any of the chosen font's names will do, since the design may use one
        // in another language.
        const bool installed =
            std::any_of(chosen.begin(), chosen.end(), [&](const std::string& family) {
                return comparable(family) == comparable(families.front());
            });
        if (!installed)
            warnings.push_back(fontSubstituted(families.front(), designName(design), chosen[0]));
    }
}

// A PDF font's name without its subset tag ("ABCDEF+Helvetica-Bold": "Helvetica-Bold").
std::string withoutSubsetTag(const std::string& name) {
    const std::size_t plus = name.find('+');
    // Only a plus right after six characters ends a tag; one elsewhere belongs to the name. When
    // there is none, npos is not 6 and the name is returned whole.
    return plus == 6 ? name.substr(7) : name;
}

// What poppler reports of one font, kept under its full name with any subset tag.
struct PdfFont {
    bool embedded = false;
    std::string substitute;  // the installed font poppler draws it with, when not embedded
};

// Every font of the document by its name, as poppler's scan of its pages finds them.
std::map<std::string, PdfFont> pdfFonts(PopplerDocument* document) {
    std::map<std::string, PdfFont> fonts;
    const GObjectOwner<PopplerFontInfo> info(poppler_font_info_new(document));
    PopplerFontsIter* rawIter = nullptr;
    // The scan covers all pages at once. It returns false when it has no fonts to give, and the
    // map is then empty.
    if (!poppler_font_info_scan(info.get(), poppler_document_get_n_pages(document), &rawIter))
        return fonts;
    const std::unique_ptr<PopplerFontsIter, void (*)(PopplerFontsIter*)> iter(
        rawIter, poppler_fonts_iter_free);
    // The iterator already stands on the first font, so it is read before it is advanced. The
    // strings are copied into the map, as they belong to poppler.
    do {
        const char* name = poppler_fonts_iter_get_name(iter.get());
        const char* substitute = poppler_fonts_iter_get_substitute_name(iter.get());
        if (name)
            fonts[name] = {poppler_fonts_iter_is_embedded(iter.get()) != FALSE,
                           substitute ? substitute : ""};
    } while (poppler_fonts_iter_next(iter.get()));
    return fonts;
}

// The names of the fonts a page's text is set in.
std::set<std::string> pageFontNames(PopplerPage* page) {
    std::set<std::string> names;
    // One entry for each run of text in the same style, so a font comes up many times; the set
    // keeps it once. The names are copied before the list is freed.
    GList* attributes = poppler_page_get_text_attributes(page);
    for (GList* item = attributes; item; item = item->next) {
        const auto* a = static_cast<const PopplerTextAttributes*>(item->data);
        if (a->font_name) names.insert(a->font_name);
    }
    poppler_page_free_text_attributes(attributes);
    return names;
}

// Fonts are scanned for the whole document but reported only when this page's text uses them,
// because each page is a design of its own.
void pdfFontWarnings(const LoadedDesign& design, std::vector<std::string>& warnings) {
    const std::string bytes = readFile(design.path);
    const BytesOwner data(g_bytes_new(bytes.data(), bytes.size()));
    const GObjectOwner<PopplerDocument> document(
        poppler_document_new_from_bytes(data.get(), nullptr, nullptr));
    if (!document) return;
    // Poppler counts pages from 0, the design from 1.
    const GObjectOwner<PopplerPage> page(
        poppler_document_get_page(document.get(), design.page - 1));
    if (!page) return;
    const std::map<std::string, PdfFont> fonts = pdfFonts(document.get());
    for (const std::string& name : pageFontNames(page.get())) {
        // Looked up with the subset tag still on, as the map's keys carry it; the tag is cut only
        // for the message and the family.
        const auto font = fonts.find(name);
        if (font == fonts.end() || font->second.embedded) continue;
        const std::string wanted = withoutSubsetTag(name);
        // Poppler's own choice when it made one, else fontconfig's for the family.
        std::string substitute = font->second.substitute;
        if (substitute.empty()) {
            // The family ends at the first hyphen or comma: "Helvetica-Bold" and "Helvetica,Bold"
            // both ask for "Helvetica". Without either the whole name is used.
            const std::vector<std::string> chosen =
                matchedFamilies({wanted.substr(0, wanted.find_first_of("-,"))});
            if (!chosen.empty()) substitute = chosen.front();
        }
        const std::string family = wanted.substr(0, wanted.find_first_of("-,"));
        // A font that is not embedded but has its own family installed gives no warning: "ArialMT"
        // drawn in "Arial" passes.
        if (substitute.empty() || !sameFamily(family, substitute))
            warnings.push_back(designName(design) + ": the font \"" + wanted +
                               "\" is not embedded and not installed: its text is printed in \"" +
                               (substitute.empty() ? "a font of poppler's choice" : substitute) +
                               "\" instead");
    }
}

// ---- The page edge --------------------------------------------------------------------------

// How far the design's drawn artwork reaches beyond each edge of its page, in points: left,
// top, right, bottom; none when it draws nothing.
std::optional<std::array<double, 4>> reachBeyondPage(const LoadedDesign& design) {
    const std::string w = formatNumber(design.size.width), h = formatNumber(design.size.height);
    // The page in points as user units, so that librsvg's rectangles are points.
    const std::string document = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w +
                                 "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">" +
                                 design.element + "</svg>";
    GError* rawError = nullptr;
    const GObjectOwner<RsvgHandle> handle(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(document.data()), document.size(), &rawError));
    ErrorOwner error(rawError);
    if (!handle) return std::nullopt;
    // The same size as the document and its viewBox, so the scale is 1 and the rectangles come
    // back in the design's points.
    const RsvgRectangle viewport{0, 0, design.size.width, design.size.height};
    RsvgRectangle ink{}, logical{};
    // GLib wants the error pointer null before a call that may set it; the owner then takes this
    // call's error in place of the first.
    rawError = nullptr;
    const bool measured = rsvg_handle_get_geometry_for_layer(handle.get(), nullptr, &viewport, &ink,
                                                             &logical, &rawError);
    error.reset(rawError);
    // One positive side is enough, so artwork that is flat in one direction still counts as drawn.
    if (!measured || !(ink.width > 0 || ink.height > 0)) return std::nullopt;
    // Positive means beyond the edge, negative means short of it. On a page 200 wide, ink from -5
    // with width 210 gives 5 on the left and -5 + 210 - 200 = 5 on the right.
    return std::array<double, 4>{-ink.x, -ink.y, ink.x + ink.width - design.size.width,
                                 ink.y + ink.height - design.size.height};
}

void pageEdgeWarnings(const LoadedDesign& design, std::vector<std::string>& warnings) {
    const std::optional<std::array<double, 4>> beyond = reachBeyondPage(design);
    if (!beyond) return;
    // In the order of reachBeyondPage's array, as both are indexed by `side`.
    static const char* const kSides[] = {"on the left", "at the top", "on the right",
                                         "at the bottom"};
    std::string reaches;
    for (std::size_t side = 0; side < 4; ++side) {
        // Rounded to tenths before the test, so what is compared is the figure printed: 0.07 mm
        // becomes 0.1 and is reported, 0.03 mm becomes 0 and is not. Edges the artwork stays
        // within are negative or zero and drop out here too.
        const double mm = std::round(pointsToMm((*beyond)[side]) * 10) / 10;
        if (mm < 0.1) continue;
        reaches += (reaches.empty() ? "" : ", ") + formatNumber(mm) + " mm " + kSides[side];
    }
    if (!reaches.empty())
        warnings.push_back(designName(design) + ": its artwork reaches beyond its page (" +
                           reaches + "): clipped at the page edge");
}

}  // namespace

std::vector<std::string> designWarnings(const LoadedDesign& design) {
    std::vector<std::string> warnings;
    // Only a PDF has a page number above 0. Its fonts are looked up in the file because cairo's
    // SVG holds its text as glyph shapes, with no font names to read.
    if (design.page > 0)
        pdfFontWarnings(design, warnings);
    else
        svgFontWarnings(design, warnings);
    pageEdgeWarnings(design, warnings);
    return warnings;
}

}  // namespace tarnis::cli
