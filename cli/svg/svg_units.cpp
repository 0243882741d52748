/*
 * Reads numbers and lengths out of text and converts lengths to points or pixels. parseLength
 * trims its text and calls takeNumber, which has numberLength measure the number before
 * std::from_chars converts it; what is left must be a unit from the table. The resulting Length
 * goes to one of the converters, where the overload with a root size settles viewport units and
 * passes the rest to the plain one. Nothing is kept between calls, and failure is an empty
 * optional.
 */
#include "svg_units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "geometry.h"

namespace tarnis::cli {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// How many characters of `text` form a number in the SVG grammar:
//   sign? (digits ("." digits?)? | "." digits) (("e" | "E") sign? digits)?
std::size_t numberLength(std::string_view text) {
    std::size_t i = 0;
    // A position at the end of the text gives 0, so the calls below need no bounds check.
    auto digitsFrom = [&text](std::size_t at) {
        std::size_t n = 0;
        while (at + n < text.size() && isDigit(text[at + n])) ++n;
        return n;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t whole = digitsFrom(i);
    i += whole;
    std::size_t fraction = 0;
    // "5." and ".5" both count, a lone "." does not. A second point ends the number: "1.5.5" gives
    // 3 characters and leaves ".5" for the next call.
    if (i < text.size() && text[i] == '.') {
        fraction = digitsFrom(i + 1);
        if (whole == 0 && fraction == 0) return 0;
        i += 1 + fraction;
    }
    if (whole == 0 && fraction == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exponent = digitsFrom(j);
        // "2em" is a number and a unit, not a broken exponent.
        if (exponent > 0) i = j + exponent;
    }
    return i;
}

}  // namespace

std::optional<double> takeNumber(std::string_view& text) {
    const std::size_t length = numberLength(text);
    if (length == 0) return std::nullopt;
    std::string_view number = text.substr(0, length);
    if (number.front() == '+') number.remove_prefix(1);  // from_chars takes no plus sign
    double value = 0;
    const std::from_chars_result parsed =
        std::from_chars(number.data(), number.data() + number.size(), value);
    // A value past the range of a double is that infinity, or zero for a large negative exponent.
    if (parsed.ec == std::errc::result_out_of_range) {
        // from_chars leaves value untouched when out of range, so the exponent's sign decides:
        // "1e-400" becomes 0, "1e400" infinity. Reading number[e + 1] stays in bounds because
        // numberLength takes an "e" only with a digit after it.
        const std::size_t e = number.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && number[e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
        if (text.front() == '-') value = -value;
    } else if (parsed.ec != std::errc{} || parsed.ptr != number.data() + number.size()) {
        return std::nullopt;
    }
    // The caller's view moves only here, after every failing return; length still counts a plus
    // sign dropped from number.
    text.remove_prefix(length);
    return value;
}

std::optional<Length> parseLength(std::string_view text) {
    text = trimmed(text);
    // This advances the local copy, so "210mm" leaves "mm" to look up.
    const std::optional<double> value = takeNumber(text);
    if (!value) return std::nullopt;
    static constexpr struct {
        std::string_view name;
        LengthUnit unit;
    } kUnits[] = {{"", LengthUnit::none},    {"px", LengthUnit::px}, {"pt", LengthUnit::pt},
                  {"pc", LengthUnit::pc},    {"mm", LengthUnit::mm}, {"cm", LengthUnit::cm},
                  {"in", LengthUnit::in},    {"Q", LengthUnit::q},   {"%", LengthUnit::percent},
                  {"vw", LengthUnit::vw},    {"vh", LengthUnit::vh}, {"vmin", LengthUnit::vmin},
                  {"vmax", LengthUnit::vmax}};
    // The match is exact and case-sensitive: "10PX" gives nothing, and so does "10 mm", whose rest
    // keeps its blank. The empty name accepts a bare number.
    for (const auto& unit : kUnits)
        if (text == unit.name) return Length{*value, unit.unit};
    return std::nullopt;
}

std::optional<double> lengthInPoints(const Length& length) {
    const double v = length.value;
    switch (length.unit) {
        case LengthUnit::none:
        case LengthUnit::px:
            // 72 points over 96 pixels to the inch: 16px is 12 points.
            return v * 0.75;
        case LengthUnit::pt:
            return v;
        case LengthUnit::pc:
            return v * 12;
        case LengthUnit::mm:
            return mmToPoints(v);
        case LengthUnit::cm:
            return mmToPoints(v * 10);
        case LengthUnit::in:
            return v * 72;
        case LengthUnit::q:
            // Four Q make a millimetre, so 40Q is converted as 10 mm.
            return mmToPoints(v / 4);
        // These depend on a reference size that a Length does not carry.
        case LengthUnit::percent:
        case LengthUnit::vw:
        case LengthUnit::vh:
        case LengthUnit::vmin:
        case LengthUnit::vmax:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> lengthInPixels(const Length& length) {
    switch (length.unit) {
        case LengthUnit::none:
        case LengthUnit::px:
            return length.value;
        case LengthUnit::pt:
            // Goes through inches: 36pt is half an inch, 48 pixels.
            return length.value / 72 * 96;
        case LengthUnit::pc:
            return length.value * 16;
        case LengthUnit::mm:
            return length.value / 25.4 * 96;
        case LengthUnit::cm:
            return length.value / 2.54 * 96;
        case LengthUnit::in:
            return length.value * 96;
        case LengthUnit::q:
            return length.value / 4 / 25.4 * 96;
        case LengthUnit::percent:
        case LengthUnit::vw:
        case LengthUnit::vh:
        case LengthUnit::vmin:
        case LengthUnit::vmax:
            return std::nullopt;
    }
    return std::nullopt;
}

// With a root of 800 by 600, 10vw is 80 and 10vmin is 60.
std::optional<double> lengthInPixels(const Length& length, double rootWidth, double rootHeight) {
    switch (length.unit) {
        case LengthUnit::vw:
            return length.value / 100 * rootWidth;
        case LengthUnit::vh:
            return length.value / 100 * rootHeight;
        case LengthUnit::vmin:
            return length.value / 100 * std::min(rootWidth, rootHeight);
        case LengthUnit::vmax:
            return length.value / 100 * std::max(rootWidth, rootHeight);
        default:
            // A percentage ends here as nothing, so a caller that accepts one must resolve it
            // against its own base first.
            return lengthInPixels(length);
    }
}

}  // namespace tarnis::cli
