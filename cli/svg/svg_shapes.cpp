/*
 * Turns one SVG shape element into lib2geom paths in its own user units. shapeOutline picks a
 * reader by element name; the reader takes its attributes through Element and either draws with a
 * PathBuilder or, for path data, counts the segments and leaves the parsing to lib2geom. Lengths
 * pass through lengthAttribute, which resolves percentages against the viewport, while the points
 * of a polyline or polygon are plain numbers. A rect, circle or ellipse without a positive size
 * gives an empty result, but text that cannot be read is thrown as ShapeError.
 */
#include "svg_shapes.h"

#include <2geom/path-sink.h>
#include <2geom/svg-path-parser.h>

#include <2geom/exception.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "svg_units.h"

namespace tarnis::cli {

namespace {

enum class Axis { x, y, diagonal };

// The length that 100% stands for along an axis. A radius that belongs to neither axis uses the
// diagonal: a viewport of 300 by 400 gives sqrt((90000 + 160000) / 2), about 353.6.
double percentBase(const Viewport& viewport, Axis axis) {
    switch (axis) {
        case Axis::x:
            return viewport.width;
        case Axis::y:
            return viewport.height;
        case Axis::diagonal:
            return std::sqrt((viewport.width * viewport.width + viewport.height * viewport.height) /
                             2);
    }
    return 0;
}

// The element being read: its attributes (their values with references expanded) and the
// viewport its percentages refer to.
struct Element {
    // Held by reference, so an Element must not outlive the arguments of the shapeOutline call
    // that made it.
    const pugi::xml_node& node;
    const Viewport& viewport;
    const XmlText& text;

    // True for an attribute that is present but empty too; value() alone would not tell that from
    // a missing one.
    bool has(const char* name) const { return node.attribute(name); }
    std::string value(const char* name) const {
        return text.attributeValue(node.attribute(name).value());
    }
};

// A length attribute in user units; `fallback` when it is missing.
std::optional<double> lengthAttribute(const Element& element, const char* name, Axis axis,
                                      std::optional<double> fallback) {
    if (!element.has(name)) return fallback;
    const Viewport& viewport = element.viewport;
    const std::string text = element.value(name);
    const std::optional<Length> length = parseLength(text);
    if (!length) throw ShapeError(std::string(name) + "=\"" + text + "\" is not a length");
    // Handled here because lengthInPixels is not told the axis: 25% along x in a viewport 200 wide
    // is 50.
    if (length->unit == LengthUnit::percent)
        return length->value / 100 * percentBase(viewport, axis);
    return lengthInPixels(*length, viewport.rootWidth, viewport.rootHeight);
}

// A radius that SVG 2 lets be "auto" (taken from the other radius): a missing, "auto" or, for
// rect, negative value.
std::optional<double> radiusAttribute(const Element& element, const char* name, Axis axis,
                                      bool negativeIsAuto) {
    if (!element.has(name) || trimmedText(element.value(name)) == "auto") return std::nullopt;
    const std::optional<double> radius = lengthAttribute(element, name, axis, 0.0);
    // For an ellipse the negative value is passed on instead, and ellipseOutline then draws
    // nothing.
    if (negativeIsAuto && radius && *radius < 0) return std::nullopt;
    return radius;
}

// How many segments path data can make at most: each command's run of numbers, in groups of as
// many as one segment takes, and each close.
std::size_t segmentBound(std::string_view d) {
    // Coordinates before the first command letter are counted in pairs.
    std::size_t segments = 0, numbers = 0, perSegment = 2;
    bool inNumber = false;
    auto endRun = [&] {
        // Rounds up, so an incomplete group still counts as a segment. In "M0 0L10 10 20 20Z" the
        // move adds 1, the four numbers after L add 2 and the close adds 1, making 4.
        if (perSegment > 0) segments += (numbers + perSegment - 1) / perSegment;
        numbers = 0;
    };
    for (const char c : d) {
        const bool numberChar = (c >= '0' && c <= '9') || c == '.';
        if (numberChar && !inNumber) ++numbers;
        // An exponent letter continues its number, so "1e5" counts once. A sign ends the run, so
        // "1e-5" counts as two.
        inNumber = numberChar || ((c == 'e' || c == 'E') && inNumber);
        // The cast is needed because isalpha is undefined for negative char values, which bytes
        // outside ASCII can be. An e is part of a number here, not a command.
        if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') {
            endRun();
            switch (c) {
                case 'Z':
                case 'z':
                    // A close is a segment without numbers. Setting perSegment to 0 makes endRun
                    // ignore whatever numbers follow it and keeps it from dividing by zero.
                    ++segments;
                    perSegment = 0;
                    break;
                case 'H':
                case 'h':
                case 'V':
                case 'v':
                    perSegment = 1;
                    break;
                case 'C':
                case 'c':
                    perSegment = 6;
                    break;
                case 'S':
                case 's':
                case 'Q':
                case 'q':
                    perSegment = 4;
                    break;
                case 'A':
                case 'a':
                    perSegment = 7;
                    break;
                // Moves, lines and smooth quadratic curves take one point each; any other letter
                // is counted the same way.
                default:
                    perSegment = 2;
                    break;
            }
        }
    }
    // The last run has no command letter after it to end it.
    endRun();
    return segments;
}

// A missing attribute counts as 0, the default for positions and sizes alike.
double length(const Element& element, const char* name, Axis axis) {
    return *lengthAttribute(element, name, axis, 0.0);
}

Geom::PathVector pathData(const Element& element) {
    const std::string d = element.value("d");
    // Counted before parsing, so that data found too long is refused before lib2geom builds its
    // curves.
    if (segmentBound(d) > kMaxPathSegments)
        throw ShapeError("its path data has more than " + std::to_string(kMaxPathSegments) +
                         " segments, the most one path may have");
    try {
        return Geom::parse_svg_path(d.c_str());
    } catch (const Geom::SVGPathParseError&) {
        // Caught here and not left to the general handler in shapeOutline, so that the message can
        // quote the data.
        throw ShapeError("its path data is not valid: d=\"" + d + "\"");
    }
}

// An elliptical outline as SVG defines it: four arcs clockwise on the page from (cx + rx, cy).
Geom::PathVector ellipseOutline(double cx, double cy, double rx, double ry) {
    Geom::PathVector outline;
    // Written as a negated test so that a radius that is not a number also gives an empty outline.
    if (!(rx > 0 && ry > 0)) return outline;
    Geom::PathBuilder builder(outline);
    builder.moveTo({cx + rx, cy});
    // With y growing down the page the first arc goes to the bottom: centre (50, 50) and radius 10
    // run (60, 50), (50, 60), (40, 50), (50, 40) and back. Quarters are used because an arc that
    // ends where it starts would be dropped.
    builder.arcTo(rx, ry, 0, false, true, {cx, cy + ry});
    builder.arcTo(rx, ry, 0, false, true, {cx - rx, cy});
    builder.arcTo(rx, ry, 0, false, true, {cx, cy - ry});
    builder.arcTo(rx, ry, 0, false, true, {cx + rx, cy});
    builder.closePath();
    builder.flush();
    return outline;
}

Geom::PathVector circle(const Element& e) {
    const double r = length(e, "r", Axis::diagonal);
    return ellipseOutline(length(e, "cx", Axis::x), length(e, "cy", Axis::y), r, r);
}

Geom::PathVector ellipse(const Element& e) {
    // A missing radius is "auto": the other one.
    const std::optional<double> rx = radiusAttribute(e, "rx", Axis::x, false);
    // With rx="8" and no ry both radii become 8; with neither, both are 0 and nothing is drawn.
    const std::optional<double> ry = radiusAttribute(e, "ry", Axis::y, false);
    return ellipseOutline(length(e, "cx", Axis::x), length(e, "cy", Axis::y),
                          rx.value_or(ry.value_or(0)), ry.value_or(rx.value_or(0)));
}

// A line to p, left out when it would have no length (the straight sides of a fully rounded rect).
void lineToUnlessThere(Geom::PathBuilder& builder, const Geom::Point& from, const Geom::Point& p) {
    if (from != p) builder.lineTo(p);
}

Geom::PathVector rect(const Element& e) {
    const double x = length(e, "x", Axis::x), y = length(e, "y", Axis::y);
    const double w = length(e, "width", Axis::x), h = length(e, "height", Axis::y);
    Geom::PathVector outline;
    // Tested before the radii are read, so a bad rx or ry on a rect without area is not reported.
    if (!(w > 0 && h > 0)) return outline;
    std::optional<double> rx = radiusAttribute(e, "rx", Axis::x, true);
    std::optional<double> ry = radiusAttribute(e, "ry", Axis::y, true);
    // The missing radius is copied before either is clamped, and each is then limited to half its
    // own side. A rect of 100 by 40 with only rx="30" gets radii 30 and 20, not 20 and 20.
    if (!rx) rx = ry;
    if (!ry) ry = rx;
    // std::clamp needs its lower bound to be no more than its upper one, which the positive width
    // and height ensure.
    const double cx = std::clamp(rx.value_or(0), 0.0, w / 2);
    const double cy = std::clamp(ry.value_or(0), 0.0, h / 2);

    Geom::PathBuilder builder(outline);
    // One zero radius is enough to make all the corners square.
    if (cx > 0 && cy > 0) {
        // Clockwise on the page from the end of the top-left corner's arc.
        const Geom::Point a{x + cx, y}, b{x + w - cx, y}, c{x + w, y + cy}, d{x + w, y + h - cy},
            f{x + w - cx, y + h}, g{x + cx, y + h}, k{x, y + h - cy}, l{x, y + cy};
        // Sides and arcs alternate from here; each arc ends where the next side starts, and the
        // last one returns to a.
        builder.moveTo(a);
        lineToUnlessThere(builder, a, b);
        builder.arcTo(cx, cy, 0, false, true, c);
        lineToUnlessThere(builder, c, d);
        builder.arcTo(cx, cy, 0, false, true, f);
        lineToUnlessThere(builder, f, g);
        builder.arcTo(cx, cy, 0, false, true, k);
        lineToUnlessThere(builder, k, l);
        builder.arcTo(cx, cy, 0, false, true, a);
    } else {
        // Three sides only: closePath below draws the fourth.
        builder.moveTo({x, y});
        builder.lineTo({x + w, y});
        builder.lineTo({x + w, y + h});
        builder.lineTo({x, y + h});
    }
    builder.closePath();
    builder.flush();
    return outline;
}

Geom::PathVector line(const Element& e) {
    Geom::PathVector outline;
    Geom::PathBuilder builder(outline);
    builder.moveTo({length(e, "x1", Axis::x), length(e, "y1", Axis::y)});
    builder.lineTo({length(e, "x2", Axis::x), length(e, "y2", Axis::y)});
    // The path stays open, so no closePath hands it over; without flush it would remain in the
    // builder and outline would be empty.
    builder.flush();
    return outline;
}

// The coordinates of a points attribute, x and y in turn, always an even count. takeNumber and
// skipSeparators both advance the view over `points`, which itself stays whole for the messages.
std::vector<double> pointList(const Element& e) {
    const std::string points = e.value("points");
    std::string_view text = points;
    std::vector<double> numbers;
    auto skipSeparators = [&text] {
        while (!text.empty() &&
               (text.front() == ' ' || text.front() == ',' || text.front() == '\t' ||
                text.front() == '\n' || text.front() == '\r'))
            text.remove_prefix(1);
    };
    skipSeparators();
    while (!text.empty()) {
        const std::optional<double> number = takeNumber(text);
        if (!number) throw ShapeError("points=\"" + points + "\" is not a list of coordinates");
        numbers.push_back(*number);
        skipSeparators();
    }
    // Two numbers make a point, so up to 200,000 numbers (100,000 points) are accepted.
    if (numbers.size() > 2 * kMaxPathSegments)
        throw ShapeError("its points make more than " + std::to_string(kMaxPathSegments) +
                         " segments, the most one shape may have");
    if (numbers.size() % 2 != 0)
        throw ShapeError("points=\"" + points + "\" has an odd number of coordinates");
    return numbers;
}

Geom::PathVector poly(const Element& e, bool closed) {
    const std::vector<double> numbers = pointList(e);
    Geom::PathVector outline;
    // Fewer than two points make no segment. pointList has already refused an odd count, so this
    // is an empty list or a single point.
    if (numbers.size() < 4) return outline;
    Geom::PathBuilder builder(outline);
    builder.moveTo({numbers[0], numbers[1]});
    for (std::size_t i = 2; i + 1 < numbers.size(); i += 2)
        builder.lineTo({numbers[i], numbers[i + 1]});
    if (closed) builder.closePath();
    builder.flush();
    return outline;
}

}  // namespace

// Keep these names in step with the branches of shapeOutline: a name listed only here would give
// an empty outline without an error.
bool isShapeElement(std::string_view name) {
    return name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
           name == "line" || name == "polyline" || name == "polygon";
}

Geom::PathVector shapeOutline(const pugi::xml_node& element, std::string_view name,
                              const Viewport& viewport, const XmlText& text) {
    const Element e{element, viewport, text};
    // A ShapeError thrown by a reader passes through unchanged, since it is not a Geom::Exception;
    // only the library's own errors are reworded.
    try {
        if (name == "path") return pathData(e);
        if (name == "rect") return rect(e);
        if (name == "circle") return circle(e);
        if (name == "ellipse") return ellipse(e);
        if (name == "line") return line(e);
        if (name == "polyline") return poly(e, false);
        if (name == "polygon") return poly(e, true);
    } catch (const Geom::Exception& error) {
        throw ShapeError(std::string("its geometry cannot be read: ") + error.what());
    }
    return {};
}

}  // namespace tarnis::cli
