// SVG numbers and lengths: "12.5", "210mm", "8.5in", "1e2px".
#pragma once

#include <optional>
#include <string_view>

namespace tarnis::cli {

// White space as CSS and the SVG attribute grammars count it (form feed included, unlike XML).
inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

inline std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

enum class LengthUnit { none, px, pt, pc, mm, cm, in, q, percent, vw, vh, vmin, vmax };

struct Length {
    double value = 0;
    LengthUnit unit = LengthUnit::none;
};

// One SVG number at the start of `text` (sign, digits, fraction, exponent), the longest that
// parses; `text` is advanced past it. Nothing, and `text` unchanged, when it does not start with
// one.
std::optional<double> takeNumber(std::string_view& text);

// A whole attribute value as a length: a number and an optional unit, surrounding blanks allowed.
// Nothing for anything else (em and ex are not taken: they depend on fonts).
std::optional<Length> parseLength(std::string_view text);

// An absolute length in points (1/72 inch), with px at 96 per inch and a bare number in px;
// nothing for a percentage. Millimetres are converted as mmToPoints does.
std::optional<double> lengthInPoints(const Length& length);

// An absolute length in user units of a document whose user unit is the CSS pixel; nothing for a
// percentage or a viewport unit.
std::optional<double> lengthInPixels(const Length& length);

// The same, with vw, vh, vmin and vmax taken as hundredths of the root viewport (the page, in
// CSS pixels); nothing for a percentage.
std::optional<double> lengthInPixels(const Length& length, double rootWidth, double rootHeight);

}  // namespace tarnis::cli
