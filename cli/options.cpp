/*
 * Turns the text of command-line options into points, square points, fractions, colours and whole
 * numbers. The helpers that split a number from its unit and convert it return nothing on bad
 * text; the option functions built on them throw a UsageError that names the option and quotes
 * what was typed.
 */
#include "options.h"

#include <cmath>

#include "geometry.h"
#include "svg_units.h"

namespace tarnis::cli {

// Accepts "--name value" and "--name=value"; nothing returned means the current argument is some
// other option. In the first form taken_ moves to the value's index, and the next argument is
// taken whatever it looks like.
std::optional<std::string> ArgumentCursor::value(const std::string& name) {
    const std::string& argument = current();
    if (argument == name) {
        if (at_ + 1 >= arguments_.size()) throw UsageError(name + " needs a value");
        taken_ = at_ + 1;
        return arguments_[taken_];
    }
    // The "=" is part of the match, so a longer option that merely starts with this name is not
    // mistaken for it. "--name=" yields an empty value, left for the value's own parser to judge.
    if (argument.rfind(name + "=", 0) == 0) return argument.substr(name.size() + 1);
    return std::nullopt;
}

// What follows the number becomes the unit unchecked, so "2 MM" gives 2 and "mm", and a bare "2"
// gives an empty unit.
std::optional<NumberAndUnit> splitNumberAndUnit(std::string_view text) {
    text = trimmed(text);
    const std::optional<double> value = takeNumber(text);
    if (!value) return std::nullopt;
    return NumberAndUnit{*value, lowerCase(trimmed(text))};
}

// Expects the unit in lower case. An empty unit matches none of these, which is how a length
// without a unit gets refused.
std::optional<double> inPoints(double value, std::string_view unit) {
    // Each unit converted as SVG lengths are (svg_units), so that 2mm here and in a sheet agree.
    if (unit == "mm") return mmToPoints(value);
    if (unit == "cm") return mmToPoints(value * 10);
    if (unit == "m") return mmToPoints(value * 1000);
    if (unit == "in") return value * 72;
    if (unit == "pt") return value;
    if (unit == "pc") return value * 12;
    // CSS pixels are 96 to the inch and points 72, so 96px is 72 points.
    if (unit == "px") return value * 0.75;
    if (unit == "q") return mmToPoints(value / 4);
    return std::nullopt;
}

double lengthOption(std::string_view text, const std::string& name) {
    const std::optional<NumberAndUnit> length = splitNumberAndUnit(text);
    const std::optional<double> points =
        length ? inPoints(length->value, length->unit) : std::nullopt;
    // Finiteness is tested after conversion, so a value that overflows on the way to points is
    // refused too. The sign is not tested: a caller that needs a positive length must check.
    if (!points || !std::isfinite(*points))
        throw UsageError(name + " is a length with its unit, such as 2mm, 0.08in or 6pt, not \"" +
                         printable(text) + "\"");
    return *points;
}

double areaOption(std::string_view text, const std::string& name) {
    std::string_view length = text;
    for (const std::string_view squared : {std::string_view("2"), std::string_view("\xC2\xB2")})
        if (length.size() > squared.size() &&
            length.substr(length.size() - squared.size()) == squared) {
            length.remove_suffix(squared.size());
            break;
        }
    // An unchanged size means no square mark was removed, so "1mm" is refused as an area.
    const std::optional<NumberAndUnit> parsed =
        length.size() == text.size() ? std::nullopt : splitNumberAndUnit(length);
    // Converts one unit, not the value, because the factor applies twice and the value once:
    // 0.01in2 is 0.01 * 72 * 72 = 51.84 square points.
    const std::optional<double> side = parsed ? inPoints(1, parsed->unit) : std::nullopt;
    if (!side || !std::isfinite(parsed->value) || parsed->value < 0)
        throw UsageError(name + " is an area with its unit, such as 1mm2 or 0.01in2, not \"" +
                         printable(text) + "\"");
    return parsed->value * *side * *side;
}

// The sign is optional and the result is a fraction: "20%" and "20" both give 0.2, while "0.2"
// means 0.2% and gives 0.002.
double percentOption(std::string_view text, const std::string& name) {
    std::string_view number = trimmed(text);
    if (!number.empty() && number.back() == '%')
        number = trimmed(number.substr(0, number.size() - 1));
    const std::optional<NumberAndUnit> parsed = splitNumberAndUnit(number);
    // Written as !(value > 0) so that NaN is refused as well; value <= 0 would let it through.
    if (!parsed || !parsed->unit.empty() || !(parsed->value > 0) || parsed->value > 100)
        throw UsageError(name + " is a percentage above 0 and up to 100, such as 20%, not \"" +
                         printable(text) + "\"");
    return parsed->value / 100;
}

RgbColour colourOption(std::string_view text, const std::string& name) {
    const std::optional<RgbColour> colour = parseColour(std::string(text));
    if (!colour)
        throw UsageError(name + " is white, black or a colour such as #f0f0f0, not \"" +
                         printable(text) + "\"");
    return *colour;
}

// At most 12 digits, leading zeros included, keeps stoll from overflowing. Other text becomes -1
// and is refused by the range test, so `first` must not be negative.
long long wholeNumber(std::string_view text, long long first, long long last,
                      const std::string& what) {
    const bool digits = !text.empty() && text.size() <= 12 &&
                        text.find_first_not_of("0123456789") == std::string_view::npos;
    const long long value = digits ? std::stoll(std::string(text)) : -1;
    if (value < first || value > last)
        throw UsageError(what + " is a whole number from " + std::to_string(first) + " to " +
                         std::to_string(last) + ", not \"" + printable(text) + "\"");
    return value;
}

// Three names read "a, b or c"; a single name stands alone because the first position is tested
// before the last.
std::string listedChoices(const std::vector<std::string_view>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    return text;
}

}  // namespace tarnis::cli
