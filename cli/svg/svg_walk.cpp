// The shape walk: a layer's content in paint order, each shape's outline carried into the host's
// coordinates through every transform and viewport above it.
//
// What is drawn is what an SVG renderer draws: an element that is not an SVG one, fails its
// conditions (systemLanguage, requiredExtensions) or has display:none is left out with all it
// holds; a shape that is hidden (visibility) is not drawn, so not cut; definitions, symbols,
// clip paths, masks, markers and patterns are drawn only through a use. The layer itself counts
// as shown even when it is hidden: the plug-in shows a tool layer before reading it.
//
// The walk keeps its own stack, so nesting as deep as the file is long takes no call stack; what
// a use or an entity expands to is counted and bounded, so a small file cannot make the walk
// unbounded.
#include <2geom/elliptical-arc.h>
#include <2geom/exception.h>
#include <2geom/transforms.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "svg_css.h"
#include "svg_shapes.h"
#include "svg_sheet.h"
#include "svg_transform.h"
#include "svg_units.h"
#include "svg_viewport.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// How deep uses may refer to uses; deeper is taken for a loop.
constexpr int kMaxUseDepth = 32;
// Elements drawn through uses and markup entities on one layer: a sheet of repeated stickers
// uses a few thousand; 30 nested pairs of uses would make a billion.
constexpr std::size_t kMaxExpandedElements = 100'000;
// How far from the page a coordinate may be after its transforms, in points (about 3.5 km): far
// beyond any sheet or roll, near enough that every curve can be turned into cubics and lines.
constexpr double kMaxCoordinate = 1e7;

constexpr unsigned int kFragmentParseOptions = pugi::parse_cdata | pugi::parse_comments |
                                               pugi::parse_pi | pugi::parse_ws_pcdata |
                                               pugi::parse_fragment;

// What an element's children inherit from where the walk reached it.
struct Context {
    Geom::Affine toHost;  // the children's user space to the host's coordinates
    Viewport viewport;    // what their percentages refer to
    bool hidden = false;  // visibility: hidden or collapse
    int useDepth = 0;
    int entityDepth = 0;
};

// Siblings still to walk (or one element only), with the context they are walked in.
struct Frame {
    pugi::xml_node next;
    bool single = false;
    Context context;
};

bool isContainer(std::string_view name) {
    return name == "g" || name == "a";
}

bool isRendered(std::string_view name) {
    return isContainer(name) || isShapeElement(name) || name == "svg" || name == "use" ||
           name == "switch" || name == "text" || name == "image" || name == "foreignObject";
}

std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

bool finiteWithin(const Geom::Point& p) {
    return std::isfinite(p[Geom::X]) && std::isfinite(p[Geom::Y]) &&
           std::abs(p[Geom::X]) <= kMaxCoordinate && std::abs(p[Geom::Y]) <= kMaxCoordinate;
}

// Whether every point that defines the outline is a number within reach.
bool withinReach(const Geom::PathVector& outline) {
    for (const Geom::Path& path : outline) {
        for (const Geom::Curve& curve : path) {
            if (const auto* arc = dynamic_cast<const Geom::EllipticalArc*>(&curve)) {
                if (!finiteWithin(arc->center()) || !finiteWithin(arc->rays()) ||
                    !finiteWithin(arc->initialPoint()) || !finiteWithin(arc->finalPoint()))
                    return false;
            } else if (const auto* bezier = dynamic_cast<const Geom::BezierCurve*>(&curve)) {
                for (unsigned i = 0; i <= bezier->order(); ++i)
                    if (!finiteWithin((*bezier)[i])) return false;
            } else if (!finiteWithin(curve.initialPoint()) || !finiteWithin(curve.finalPoint())) {
                return false;
            }
        }
    }
    return true;
}

bool finiteAffine(const Geom::Affine& m) {
    for (unsigned i = 0; i < 6; ++i)
        if (!std::isfinite(m[i])) return false;
    return true;
}

}  // namespace

class SvgSheet::ShapeWalk : public ElementFacts {
public:
    ShapeWalk(const SvgSheet& sheet, const SheetLayer& layer) : sheet_(sheet), layer_(layer) {
        indexDocument();
    }

    // Hands each shape to `take` as soon as it is read, in paint order.
    void walk(const std::function<void(PlacedShape&&)>& take) {
        take_ = &take;
        const double rootWidth = sheet_.page_.width / 0.75, rootHeight = sheet_.page_.height / 0.75;
        Context start{sheet_.hostFromUser(),
                      {sheet_.viewBoxWidth_, sheet_.viewBoxHeight_, rootWidth, rootHeight}};
        stack_.push_back({layer_.node, true, start});
        while (!stack_.empty()) {
            Frame& frame = stack_.back();
            if (!frame.next) {
                stack_.pop_back();
                continue;
            }
            const pugi::xml_node node = frame.next;
            frame.next = frame.single ? pugi::xml_node() : node.next_sibling();
            const Context context = frame.context;  // the stack may grow below
            visit(node, context);
        }
    }

    bool styleSheetEmpty() const { return styleSheet_.empty(); }

    // The rules that match the element's ancestors (root first), the element, or anything in it.
    std::vector<std::string> rulesReaching(const pugi::xml_node& element) const {
        std::vector<std::string> found;
        auto collect = [&](const pugi::xml_node& node) {
            for (const std::string_view selector : styleSheet_.matchingSelectors(node, *this))
                if (std::find(found.begin(), found.end(), selector) == found.end())
                    found.emplace_back(selector);
        };
        if (styleSheet_.empty()) return found;
        std::vector<pugi::xml_node> ancestors;
        for (pugi::xml_node at = element.parent(); at.type() == pugi::node_element;
             at = at.parent())
            ancestors.push_back(at);
        for (auto at = ancestors.rbegin(); at != ancestors.rend(); ++at) collect(*at);
        for (pugi::xml_node node = element; node;) {
            if (node.type() == pugi::node_element) collect(node);
            if (node.first_child()) {
                node = node.first_child();
                continue;
            }
            while (node && node != element && !node.next_sibling()) node = node.parent();
            node = node == element ? pugi::xml_node() : node.next_sibling();
        }
        return found;
    }

    bool displayNone(const pugi::xml_node& element) const {
        const GeometryStyle style = cascadedStyle(element, styleSheet_, *this);
        return style.display && trimmedText(*style.display) == "none";
    }

    std::string_view name(const pugi::xml_node& element) const override {
        return sheet_.names_.of(element);
    }
    std::string attribute(const pugi::xml_node& element, const char* name) const override {
        return sheet_.value(element, name);
    }

private:
    void visit(const pugi::xml_node& node, const Context& context) {
        if (node.type() == pugi::node_pcdata) {
            expandMarkupEntities(node, context);
            return;
        }
        const std::string_view name = sheet_.names_.of(node);
        if (name.empty() || !conditionsHold(node)) return;
        if (context.useDepth > 0 || context.entityDepth > 0) countExpanded();
        const GeometryStyle style = cascadedStyle(node, styleSheet_, *this);
        const bool isLayer = node == layer_.node;
        if (!isLayer && style.display && trimmedText(*style.display) == "none") return;
        Context inner = context;
        if (isLayer) {
            inner.hidden = false;
        } else if (style.visibility) {
            const std::string_view visibility = trimmedText(*style.visibility);
            if (visibility == "hidden" || visibility == "collapse") inner.hidden = true;
            if (visibility == "visible") inner.hidden = false;
        }
        inner.toHost = ownTransform(node, style, context) * context.toHost;

        if (isContainer(name)) {
            stack_.push_back({node.first_child(), false, inner});
        } else if (name == "switch") {
            if (const pugi::xml_node chosen = chosenChild(node))
                stack_.push_back({chosen, true, inner});
        } else if (name == "svg") {
            enterViewport(node, node, inner, std::nullopt, std::nullopt);
        } else if (name == "use") {
            followUse(node, inner);
        } else if (isShapeElement(name) && !inner.hidden) {
            addShape(node, name, inner);
        }
        // Everything else (text, images, definitions, symbols, clip paths, metadata) has no
        // outline to cut, or is drawn only through a use.
    }

    void addShape(const pugi::xml_node& node, std::string_view name, const Context& context) {
        const bool inFragment = context.entityDepth > 0;
        if (!finiteAffine(context.toHost)) refuseOutOfReach(node, inFragment);
        // A transform that flattens the shape to a line or a point leaves nothing drawn.
        if (context.toHost.isSingular(0)) return;
        Geom::PathVector outline;
        try {
            outline = shapeOutline(node, name, context.viewport, *sheet_.xmlText_);
            outline *= context.toHost;
        } catch (const ShapeError& error) {
            throw UserError(where(node, inFragment) + ": " + error.what());
        } catch (const Geom::Exception& error) {
            throw UserError(where(node, inFragment) +
                            ": its geometry cannot be read: " + error.what());
        }
        if (!withinReach(outline)) refuseOutOfReach(node, inFragment);
        segments_ += outline.curveCount();
        if (segments_ > kMaxLayerSegments)
            throw UserError(sheet_.name_ + ": layer " + layer_.title + " has more than " +
                            std::to_string(kMaxLayerSegments) +
                            " segments, the most a layer may have");
        (*take_)({where(node, inFragment), std::move(outline)});
    }

    [[noreturn]] void refuseOutOfReach(const pugi::xml_node& node, bool inFragment) const {
        throw UserError(where(node, inFragment) + " on layer " + layer_.title +
                        " has a point the plotter cannot reach: after its transforms it lies "
                        "farther than 10,000,000 points (3.5 km) from the page, or is not a "
                        "number");
    }

    std::string where(const pugi::xml_node& node, bool inFragment) const {
        if (!inFragment) return sheet_.where(node);
        std::string text = sheet_.name_ + ": <" + std::string(node.name());
        if (const pugi::xml_attribute id = node.attribute("id"))
            text += " id=\"" + std::string(id.value()) + "\"";
        return text + "> (from an entity)";
    }

    void countExpanded() {
        if (++expanded_ > kMaxExpandedElements)
            throw UserError(sheet_.name_ + ": layer " + layer_.title + " draws more than " +
                            std::to_string(kMaxExpandedElements) +
                            " elements through <use> and entities, the most a layer may draw "
                            "that way");
    }

    // systemLanguage (the program's language is English) and requiredExtensions (it has none);
    // requiredFeatures, dropped by SVG 2, always holds.
    bool conditionsHold(const pugi::xml_node& node) const {
        if (node.attribute("requiredExtensions")) return false;
        if (!node.attribute("systemLanguage")) return true;
        const std::string languages = lower(sheet_.value(node, "systemLanguage"));
        std::string_view list = languages;
        while (!list.empty()) {
            const std::size_t comma = std::min(list.find(','), list.size());
            const std::string_view language = trimmedText(list.substr(0, comma));
            if (language == "en" || language.substr(0, 3) == "en-") return true;
            list.remove_prefix(std::min(comma + 1, list.size()));
        }
        return false;
    }

    pugi::xml_node chosenChild(const pugi::xml_node& node) const {
        for (const pugi::xml_node& child : node.children()) {
            const std::string_view name = sheet_.names_.of(child);
            if (isRendered(name) && conditionsHold(child)) return child;
        }
        return {};
    }

    Geom::Affine ownTransform(const pugi::xml_node& node, const GeometryStyle& style,
                              const Context& context) const {
        if (!style.transform) return Geom::identity();
        const std::optional<Geom::Affine> transform = style.transformIsCss
                                                          ? parseCssTransform(*style.transform)
                                                          : parseTransform(*style.transform);
        if (!transform)
            throw UserError(
                where(node, context.entityDepth > 0) +
                (style.transformIsCss ? ": the transform property \"" : ": transform=\"") +
                *style.transform + "\" is not a transform");
        if (!style.transformOrigin) return *transform;
        const std::optional<Geom::Point> origin = transformOrigin(*style.transformOrigin, context);
        if (!origin)
            throw UserError(where(node, context.entityDepth > 0) + ": transform-origin \"" +
                            *style.transformOrigin + "\" is not an origin");
        return Geom::Affine(Geom::Translate(-*origin)) * *transform *
               Geom::Affine(Geom::Translate(*origin));
    }

    // transform-origin: one to three values (keywords, lengths, percentages of the viewport, the
    // reference box SVG elements take).
    std::optional<Geom::Point> transformOrigin(std::string_view text,
                                               const Context& context) const {
        std::vector<std::string_view> words;
        while (!(text = trimmedText(text)).empty()) {
            std::size_t length = 0;
            while (length < text.size() && text[length] != ' ' && text[length] != '\t' &&
                   text[length] != '\n' && text[length] != '\r')
                ++length;
            words.push_back(text.substr(0, length));
            text.remove_prefix(length);
        }
        if (words.empty() || words.size() > 3) return std::nullopt;
        if (words.size() == 1) words.push_back("center");
        auto vertical = [](std::string_view w) { return w == "top" || w == "bottom"; };
        auto horizontal = [](std::string_view w) { return w == "left" || w == "right"; };
        if (vertical(words[0]) || horizontal(words[1])) std::swap(words[0], words[1]);
        auto value = [&](std::string_view word, double size) -> std::optional<double> {
            if (word == "left" || word == "top") return 0.0;
            if (word == "center") return size / 2;
            if (word == "right" || word == "bottom") return size;
            const std::optional<Length> length = parseLength(word);
            if (!length) return std::nullopt;
            if (length->unit == LengthUnit::percent) return length->value / 100 * size;
            return lengthInPixels(*length, context.viewport.rootWidth, context.viewport.rootHeight);
        };
        if (vertical(words[0]) || horizontal(words[1])) return std::nullopt;
        const std::optional<double> x = value(words[0], context.viewport.width);
        const std::optional<double> y = value(words[1], context.viewport.height);
        if (!x || !y) return std::nullopt;
        return Geom::Point(*x, *y);
    }

    std::optional<double> lengthOf(const pugi::xml_node& node, const char* name, double base,
                                   const Context& context, std::optional<double> fallback) const {
        if (!node.attribute(name)) return fallback;
        const std::string text = sheet_.value(node, name);
        if (trimmedText(text) == "auto") return fallback;  // SVG 2: as if it were not given
        const std::optional<Length> length = parseLength(text);
        if (!length)
            throw UserError(where(node, context.entityDepth > 0) + ": " + name + "=\"" + text +
                            "\" is not a length");
        if (length->unit == LengthUnit::percent) return length->value / 100 * base;
        return lengthInPixels(*length, context.viewport.rootWidth, context.viewport.rootHeight);
    }

    // A nested viewport (an svg element, or a symbol through a use): its position and size in
    // the parent's user space, and its viewBox fitted into it. `box` holds viewBox and
    // preserveAspectRatio; a use may give the size instead.
    void enterViewport(const pugi::xml_node& box, const pugi::xml_node& positioned,
                       const Context& context, std::optional<double> width,
                       std::optional<double> height) {
        const Viewport& parent = context.viewport;
        const double x = *lengthOf(positioned, "x", parent.width, context, 0.0);
        const double y = *lengthOf(positioned, "y", parent.height, context, 0.0);
        if (!width) width = lengthOf(box, "width", parent.width, context, parent.width);
        if (!height) height = lengthOf(box, "height", parent.height, context, parent.height);
        if (!(*width > 0 && *height > 0)) return;  // not drawn
        Geom::Affine fit = Geom::identity();
        Viewport inner{*width, *height, parent.rootWidth, parent.rootHeight};
        if (box.attribute("viewBox")) {
            const std::optional<ViewBox> viewBox = parseViewBox(sheet_.value(box, "viewBox"));
            // A preserveAspectRatio that does not parse is its default, as renderers take it.
            const AspectRatio ratio =
                parseAspectRatio(sheet_.value(box, "preserveAspectRatio")).value_or(AspectRatio{});
            if (viewBox && viewBox->width > 0 && viewBox->height > 0) {
                fit = viewBoxTransform(*viewBox, ratio, *width, *height);
                inner.width = viewBox->width;
                inner.height = viewBox->height;
            }
        }
        Context children = context;
        children.viewport = inner;
        children.toHost = fit * Geom::Affine(Geom::Translate(x, y)) * context.toHost;
        stack_.push_back({box.first_child(), false, children});
    }

    // A use draws the element it refers to, moved by its x and y, under its own transform; a
    // symbol or svg it refers to becomes a viewport of the use's size.
    void followUse(const pugi::xml_node& use, const Context& context) {
        const bool inFragment = context.entityDepth > 0;
        std::string href = sheet_.value(use, "href");
        if (href.empty())
            href = sheet_.value(use,
                                sheet_.names_.qualified(kXlinkNamespace, "xlink", "href").c_str());
        href = std::string(trimmedText(href));
        // Only references into the sheet itself: nothing is ever loaded from elsewhere.
        if (href.size() < 2 || href.front() != '#') return;
        const pugi::xml_node target = byId(href.substr(1));
        if (!target)
            throw UserError(where(use, inFragment) + ": refers to " + href +
                            ", which the document does not have");
        // A use inside what it refers to repeats until this depth (or, branching, until the bound
        // on expanded elements): no search of its ancestors is needed to find the loop.
        if (context.useDepth >= kMaxUseDepth)
            throw UserError(where(use, inFragment) + ": refers back to itself");

        Context inner = context;
        inner.useDepth = context.useDepth + 1;
        const Viewport& viewport = context.viewport;
        const double x = *lengthOf(use, "x", viewport.width, context, 0.0);
        const double y = *lengthOf(use, "y", viewport.height, context, 0.0);
        inner.toHost = Geom::Affine(Geom::Translate(x, y)) * context.toHost;
        const std::string_view targetName = sheet_.names_.of(target);
        const std::optional<double> width =
            lengthOf(use, "width", viewport.width, context, std::nullopt);
        const std::optional<double> height =
            lengthOf(use, "height", viewport.height, context, std::nullopt);
        if (targetName == "symbol") {
            countExpanded();
            const GeometryStyle style = cascadedStyle(target, styleSheet_, *this);
            inner.toHost = ownTransform(target, style, inner) * inner.toHost;
            enterViewport(target, target, inner, width, height);
        } else if (targetName == "svg") {
            countExpanded();
            const GeometryStyle style = cascadedStyle(target, styleSheet_, *this);
            if (style.display && trimmedText(*style.display) == "none") return;
            inner.toHost = ownTransform(target, style, inner) * inner.toHost;
            enterViewport(target, target, inner, width, height);
        } else {
            stack_.push_back({target, true, inner});
        }
    }

    // A text node that holds references to entities whose text is markup: the elements of that
    // markup are drawn in its place.
    void expandMarkupEntities(const pugi::xml_node& node, const Context& context) {
        const XmlText& text = *sheet_.xmlText_;
        if (!text.hasEntities()) return;
        const std::string_view raw = node.value();
        std::vector<const pugi::xml_document*> fragments;
        for (std::size_t at = raw.find('&'); at != std::string_view::npos;
             at = raw.find('&', at + 1)) {
            const std::size_t end = raw.find(';', at);
            if (end == std::string_view::npos) break;
            const std::string name(raw.substr(at + 1, end - at - 1));
            const std::string* replacement = text.entity(name);
            if (!replacement || replacement->find('<') == std::string::npos) continue;
            if (context.entityDepth >= XmlText::kMaxEntityDepth)
                throw UserError(sheet_.name_ + ": the entity &" + name + "; is nested more than " +
                                std::to_string(XmlText::kMaxEntityDepth) +
                                " deep, the most this program expands");
            fragments.push_back(&fragment(name, *replacement));
        }
        Context inner = context;
        inner.entityDepth = context.entityDepth + 1;
        for (auto fragment = fragments.rbegin(); fragment != fragments.rend(); ++fragment)
            stack_.push_back({(*fragment)->first_child(), false, inner});
    }

    const pugi::xml_document& fragment(const std::string& name, const std::string& text) {
        std::unique_ptr<pugi::xml_document>& document = fragments_[name];
        if (!document) {
            document = std::make_unique<pugi::xml_document>();
            if (!document->load_buffer(text.data(), text.size(), kFragmentParseOptions,
                                       pugi::encoding_utf8))
                throw UserError(sheet_.name_ + ": the entity &" + name +
                                "; holds markup that is not well formed");
        }
        return *document;
    }

    // The document's style sheets, read before the walk; they may stand anywhere in it.
    void indexDocument() {
        forEachElement([this](const pugi::xml_node& node) {
            if (sheet_.names_.of(node) == "style") addStyleSheet(node);
        });
    }

    // The elements by id, found at the first use that needs them.
    pugi::xml_node byId(const std::string& id) {
        if (!idsIndexed_) {
            forEachElement([this](const pugi::xml_node& node) {
                if (node.attribute("id")) ids_.emplace(sheet_.value(node, "id"), node);
            });
            idsIndexed_ = true;
        }
        const auto found = ids_.find(id);
        return found == ids_.end() ? pugi::xml_node() : found->second;
    }

    template <typename Visit>
    void forEachElement(Visit visit) const {
        const pugi::xml_node root = sheet_.root_;
        for (pugi::xml_node node = root; node;) {
            if (node.type() == pugi::node_element) visit(node);
            if (node.first_child()) {
                node = node.first_child();
                continue;
            }
            while (node && node != root && !node.next_sibling()) node = node.parent();
            node = node == root ? pugi::xml_node() : node.next_sibling();
        }
    }

    // Every <style> element, whatever its type says, as librsvg reads them: what prints is what
    // is cut and what the marks are checked against.
    void addStyleSheet(const pugi::xml_node& style) {
        std::string css;
        for (const pugi::xml_node& child : style.children())
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                css += child.type() == pugi::node_pcdata ? sheet_.xmlText_->textValue(child.value())
                                                         : std::string(child.value());
        styleSheet_.add(css);
    }

    const SvgSheet& sheet_;
    const SheetLayer& layer_;
    std::vector<Frame> stack_;
    const std::function<void(PlacedShape&&)>* take_ = nullptr;
    std::unordered_map<std::string, pugi::xml_node> ids_;
    bool idsIndexed_ = false;
    StyleSheet styleSheet_;
    std::unordered_map<std::string, std::unique_ptr<pugi::xml_document>> fragments_;
    std::size_t expanded_ = 0;
    std::size_t segments_ = 0;
};

bool SvgSheet::hiddenByStyleSheet(const pugi::xml_node& element) const {
    const SheetLayer none{element, ""};
    const bool hidden = ShapeWalk(*this, none).displayNone(element);
    names_.forgetScopes();
    return hidden;
}

bool SvgSheet::hasStyleRules() const {
    const SheetLayer none{root_, ""};
    const bool any = !ShapeWalk(*this, none).styleSheetEmpty();
    names_.forgetScopes();
    return any;
}

std::vector<std::string> SvgSheet::styleRulesReaching(const pugi::xml_node& element) const {
    const SheetLayer none{element, ""};
    std::vector<std::string> rules = ShapeWalk(*this, none).rulesReaching(element);
    names_.forgetScopes();
    return rules;
}

void SvgSheet::forEachShapeOn(const SheetLayer& layer,
                              const std::function<void(PlacedShape&&)>& take) const {
    ShapeWalk(*this, layer).walk(take);
    names_.forgetScopes();  // the walk's entity fragments are gone
}

std::vector<PlacedShape> SvgSheet::shapesOn(const SheetLayer& layer) const {
    std::vector<PlacedShape> shapes;
    forEachShapeOn(layer, [&shapes](PlacedShape&& shape) { shapes.push_back(std::move(shape)); });
    return shapes;
}

}  // namespace tarnis::cli
