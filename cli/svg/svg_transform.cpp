/*
 * Reads transform lists into a Geom::Affine and writes one back as text. parseTransform takes the
 * SVG attribute syntax and parseCssTransform the CSS one, whose arguments may carry units. Both
 * loop over a name and its bracketed arguments, get that function's matrix and multiply it into
 * the result, so the rightmost function applies first. The take and skip helpers share one
 * string_view by reference and remove from its front what they read, so their order matters. One
 * function that cannot be read makes the whole text fail with nullopt, never a partial result.
 */
#include "svg_transform.h"

#include <2geom/transforms.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "svg_number.h"
#include "svg_units.h"

namespace tarnis::cli {

namespace {

void skipBlanks(std::string_view& text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
}

// Blanks, with at most one comma among them.
void skipSeparator(std::string_view& text) {
    // "10 , 20" and "10 20" both pass; a second comma stays in the text for the caller to deal
    // with.
    skipBlanks(text);
    if (!text.empty() && text.front() == ',') {
        text.remove_prefix(1);
        skipBlanks(text);
    }
}

// "(" numbers ")", the numbers separated by blanks and commas.
std::optional<std::vector<double>> takeArguments(std::string_view& text) {
    skipBlanks(text);
    if (text.empty() || text.front() != '(') return std::nullopt;
    text.remove_prefix(1);
    skipBlanks(text);
    std::vector<double> arguments;
    while (!text.empty() && text.front() != ')') {
        // Only between numbers, so a comma straight after the bracket is not skipped.
        if (!arguments.empty()) skipSeparator(text);
        const std::optional<double> number = takeNumber(text);
        if (!number) return std::nullopt;
        arguments.push_back(*number);
        // Needed so that the loop test sees the closing bracket in "(10 )".
        skipBlanks(text);
    }
    // The text ended before the closing bracket. An empty pair "()" does get through as an empty
    // list, which transformNamed refuses because every function there needs an argument.
    if (text.empty()) return std::nullopt;
    text.remove_prefix(1);
    return arguments;
}

// Cosine and sine of an angle in degrees, exact at multiples of 90 so that a quarter turn moves
// points exactly.
void cosineAndSine(double degrees, double& cosine, double& sine) {
    const double quarters = degrees / 90;
    // The bound keeps the conversion to long long in range and turns away infinity, which equals
    // its own floor.
    if (quarters == std::floor(quarters) && std::abs(quarters) < 1e15) {
        static constexpr double kCos[] = {1, 0, -1, 0};
        static constexpr double kSin[] = {0, 1, 0, -1};
        // In C++ the remainder of a negative number is not positive, hence the second step: -90
        // degrees is -1 quarters, giving (-1 + 4) % 4 = 3, so cosine 0 and sine -1.
        const auto index = static_cast<std::size_t>((static_cast<long long>(quarters) % 4 + 4) % 4);
        cosine = kCos[index];
        sine = kSin[index];
        return;
    }
    const double radians = degrees * M_PI / 180;
    cosine = std::cos(radians);
    sine = std::sin(radians);
}

// One argument turns about the origin, three turn about a point; two are refused. The CSS reader
// shares this but passes just one angle, already in degrees.
std::optional<Geom::Affine> rotation(const std::vector<double>& a) {
    if (a.size() != 1 && a.size() != 3) return std::nullopt;
    double c = 0, s = 0;
    cosineAndSine(a[0], c, s);
    // Coefficients in the order of SVG's matrix(): x' = c*x - s*y and y' = s*x + c*y. A turn of 90
    // takes (1, 0) to (0, 1), which is clockwise on a page with y down.
    const Geom::Affine turn(c, s, -s, c, 0, 0);
    if (a.size() == 1) return turn;
    // About (cx, cy): move it to the origin, turn, move it back.
    return Geom::Affine(Geom::Translate(-a[1], -a[2])) * turn *
           Geom::Affine(Geom::Translate(a[1], a[2]));
}

// The matrix of one function of the attribute syntax. Names are case-sensitive, and a known name
// with the wrong number of arguments fails like an unknown one. A missing second argument means 0
// for translate but the same factor again for scale.
std::optional<Geom::Affine> transformNamed(std::string_view name, const std::vector<double>& a) {
    const std::size_t n = a.size();
    if (name == "matrix" && n == 6) return Geom::Affine(a[0], a[1], a[2], a[3], a[4], a[5]);
    if (name == "translate" && (n == 1 || n == 2))
        return Geom::Affine(1, 0, 0, 1, a[0], n == 2 ? a[1] : 0);
    if (name == "scale" && (n == 1 || n == 2))
        return Geom::Affine(a[0], 0, 0, n == 2 ? a[1] : a[0], 0, 0);
    if (name == "rotate") return rotation(a);
    // The tangent is the share of y added to x, so skewX(45) moves (0, 10) to about (10, 10).
    if (name == "skewX" && n == 1) return Geom::Affine(1, 0, std::tan(a[0] * M_PI / 180), 1, 0, 0);
    if (name == "skewY" && n == 1) return Geom::Affine(1, std::tan(a[0] * M_PI / 180), 0, 1, 0, 0);
    return std::nullopt;
}

// Takes ASCII letters only and may return an empty name, which the parsers check for.
// "translate3d" yields "translate" and leaves "3d", so the bracket expected next is not found and
// the text is refused.
std::string_view takeName(std::string_view& text) {
    std::size_t length = 0;
    while (length < text.size() && ((text[length] >= 'a' && text[length] <= 'z') ||
                                    (text[length] >= 'A' && text[length] <= 'Z')))
        ++length;
    const std::string_view name = text.substr(0, length);
    text.remove_prefix(length);
    return name;
}

// The unit is a view into the text being parsed, so an argument must not outlive that text.
struct CssArgument {
    double value = 0;
    std::string_view unit;
};

// The counterpart of takeArguments for CSS: the letters or percent sign directly after a number
// are kept as its unit, unchecked here. cssLength, cssDegrees or the plain-number test later
// decides whether the unit suits the function.
std::optional<std::vector<CssArgument>> takeCssArguments(std::string_view& text) {
    skipBlanks(text);
    if (text.empty() || text.front() != '(') return std::nullopt;
    text.remove_prefix(1);
    skipBlanks(text);
    std::vector<CssArgument> arguments;
    while (!text.empty() && text.front() != ')') {
        if (!arguments.empty()) skipSeparator(text);
        const std::optional<double> number = takeNumber(text);
        if (!number) return std::nullopt;
        std::size_t length = 0;
        while (length < text.size() &&
               (std::isalpha(static_cast<unsigned char>(text[length])) || text[length] == '%'))
            ++length;
        arguments.push_back({*number, text.substr(0, length)});
        text.remove_prefix(length);
        skipBlanks(text);
    }
    if (text.empty()) return std::nullopt;
    text.remove_prefix(1);
    return arguments;
}

std::optional<double> cssLength(const CssArgument& argument) {
    if (argument.unit.empty()) return argument.value;
    // The 0 is only there to make a length that parseLength can read; just the unit is used. The
    // size of one such unit then scales the value already read, so "2in" is 2 times the pixels in
    // an inch.
    const std::optional<Length> length = parseLength("0" + std::string(argument.unit));
    if (!length) return std::nullopt;
    const std::optional<double> perUnit = lengthInPixels(Length{1, length->unit});
    if (!perUnit) return std::nullopt;
    return argument.value * *perUnit;
}

// An angle in degrees, a bare number being degrees already. 100grad and 0.25turn both come to 90,
// which cosineAndSine then treats as an exact quarter turn.
std::optional<double> cssDegrees(const CssArgument& argument) {
    if (argument.unit.empty() || argument.unit == "deg") return argument.value;
    if (argument.unit == "rad") return argument.value * 180 / M_PI;
    if (argument.unit == "grad") return argument.value * 0.9;
    if (argument.unit == "turn") return argument.value * 360;
    return std::nullopt;
}

std::optional<Geom::Affine> cssTransformNamed(std::string_view name,
                                              const std::vector<CssArgument>& a) {
    const std::size_t n = a.size();
    std::vector<double> v;
    // Converts the arguments into v, stopping at the first one that does not fit. The conditions
    // below call it last, after the name and count match, so v is indexed only when it holds n
    // values.
    auto all = [&](auto convert) {
        v.clear();
        for (const CssArgument& argument : a) {
            const std::optional<double> value = convert(argument);
            if (!value) return false;
            v.push_back(*value);
        }
        return true;
    };
    // Factors and matrix entries must be bare: "scale(2px)" is refused.
    auto number = [](const CssArgument& argument) -> std::optional<double> {
        if (!argument.unit.empty()) return std::nullopt;
        return argument.value;
    };
    if (name == "matrix" && n == 6 && all(number))
        return Geom::Affine(v[0], v[1], v[2], v[3], v[4], v[5]);
    if (name == "translate" && (n == 1 || n == 2) && all(cssLength))
        return Geom::Affine(1, 0, 0, 1, v[0], n == 2 ? v[1] : 0);
    if (name == "translateX" && n == 1 && all(cssLength)) return Geom::Affine(1, 0, 0, 1, v[0], 0);
    if (name == "translateY" && n == 1 && all(cssLength)) return Geom::Affine(1, 0, 0, 1, 0, v[0]);
    if (name == "scale" && (n == 1 || n == 2) && all(number))
        return Geom::Affine(v[0], 0, 0, n == 2 ? v[1] : v[0], 0, 0);
    if (name == "scaleX" && n == 1 && all(number)) return Geom::Affine(v[0], 0, 0, 1, 0, 0);
    if (name == "scaleY" && n == 1 && all(number)) return Geom::Affine(1, 0, 0, v[0], 0, 0);
    // A single angle about the origin; the three-number form of the attribute is not accepted
    // here.
    if (name == "rotate" && n == 1 && all(cssDegrees)) return rotation(v);
    if (name == "skewX" && n == 1 && all(cssDegrees))
        return Geom::Affine(1, 0, std::tan(v[0] * M_PI / 180), 1, 0, 0);
    if (name == "skewY" && n == 1 && all(cssDegrees))
        return Geom::Affine(1, std::tan(v[0] * M_PI / 180), 0, 1, 0, 0);
    // The angles cross over: the first, along x, goes into the third coefficient and the second,
    // along y, into the second one. A missing second angle leaves y unskewed.
    if (name == "skew" && (n == 1 || n == 2) && all(cssDegrees))
        return Geom::Affine(1, n == 2 ? std::tan(v[1] * M_PI / 180) : 0,
                            std::tan(v[0] * M_PI / 180), 1, 0, 0);
    return std::nullopt;
}

}  // namespace

std::optional<Geom::Affine> parseCssTransform(std::string_view text) {
    skipBlanks(text);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // The keyword counts only as the whole value; within a list it would fail for want of a
    // bracket.
    if (text == "none") return Geom::identity();
    Geom::Affine result = Geom::identity();
    // Blank text is refused here, whereas parseTransform takes it as the identity.
    if (text.empty()) return std::nullopt;
    while (!text.empty()) {
        const std::string_view name = takeName(text);
        const std::optional<std::vector<CssArgument>> arguments = takeCssArguments(text);
        if (name.empty() || !arguments) return std::nullopt;
        const std::optional<Geom::Affine> next = cssTransformNamed(name, *arguments);
        if (!next) return std::nullopt;
        // The new matrix goes on the left, which lib2geom applies first. "translate(10px)
        // scale(2)" takes (1, 0) to (2, 0) and then to (12, 0).
        result = *next * result;
        // Only blanks may part CSS functions; a comma is left in place and fails as an empty name
        // on the next round.
        skipBlanks(text);
    }
    return result;
}

std::optional<Geom::Affine> parseTransform(std::string_view text) {
    Geom::Affine result = Geom::identity();
    skipBlanks(text);
    bool first = true;
    while (!text.empty()) {
        // A comma is allowed between functions but not before the first. One after the last is
        // skipped too, and the empty name that follows then fails the whole text.
        if (!first) skipSeparator(text);
        first = false;
        const std::string_view name = takeName(text);
        const std::optional<std::vector<double>> arguments = takeArguments(text);
        if (name.empty() || !arguments) return std::nullopt;
        const std::optional<Geom::Affine> next = transformNamed(name, *arguments);
        if (!next) return std::nullopt;
        // "A B" maps p to A(B(p)): B applies first.
        result = *next * result;
        skipBlanks(text);
    }
    return result;
}

// Writes the shortest form that fits: nothing for the identity, then translate, scale, and matrix
// for the rest, rotations included. The empty text reads back through parseTransform as the
// identity, but not through parseCssTransform.
std::string formatTransform(const Geom::Affine& m) {
    // Compared exactly, so a matrix that is off by a rounding error is written in full and not
    // simplified.
    const bool linearIdentity = m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1;
    const bool noShift = m[4] == 0 && m[5] == 0;
    if (linearIdentity && noShift) return "";
    if (linearIdentity) return "translate(" + formatNumber(m[4]) + "," + formatNumber(m[5]) + ")";
    if (m[1] == 0 && m[2] == 0 && noShift) {
        // A single factor is read back as both, so equal factors need writing only once: 2 and 2
        // give "scale(2)".
        if (m[0] == m[3]) return "scale(" + formatNumber(m[0]) + ")";
        return "scale(" + formatNumber(m[0]) + "," + formatNumber(m[3]) + ")";
    }
    std::string text = "matrix(";
    // The same order in which transformNamed hands the six numbers of a matrix to Geom::Affine.
    for (int i = 0; i < 6; ++i) {
        if (i > 0) text += ',';
        text += formatNumber(m[static_cast<unsigned>(i)]);
    }
    return text + ")";
}

}  // namespace tarnis::cli
