#include "job_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace tarnis {

namespace {

constexpr double kSmallestUnits = std::numeric_limits<std::int32_t>::min();
constexpr double kLargestUnits = std::numeric_limits<std::int32_t>::max();

// The longest number written is "-2147483648".
constexpr std::size_t kMaxNumberLength = 11;

// A guess at the text's size for one up-front reservation: typical coordinates take four or five
// digits. A larger text still grows geometrically, never once per line.
std::size_t expectedTextSize(const line_list_list& crease, const line_list_list& cut) {
    std::size_t size = 64;
    for (const line_list_list* lists : {&crease, &cut}) {
        for (const line_list& lines : *lists) size += 16 + 12 * lines.size();
    }
    return size;
}

bool isPlottable(const point& p, const point& origin) {
    return plotterCoordinate(p.y - origin.y) && plotterCoordinate(p.x - origin.x);
}

bool appendCoordinate(std::string& text, double points) {
    const std::optional<std::int32_t> units = plotterCoordinate(points);
    if (!units) return false;
    char digits[kMaxNumberLength];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, *units);
    text.append(digits, written.ptr);
    return true;
}

// "Y,X" of p measured from origin, then the terminator.
bool appendPair(std::string& text, const point& p, const point& origin, char terminator) {
    if (!appendCoordinate(text, p.y - origin.y)) return false;
    text += ',';
    if (!appendCoordinate(text, p.x - origin.x)) return false;
    text += terminator;
    return true;
}

// "PU" to the first start point, then "PD" through every end point. Start points after the first
// are not written, but a job holding a corrupt one is refused all the same.
bool appendPolyline(std::string& text, const line_list& lines, const point& origin) {
    if (lines.empty()) return true;
    text += "PU";
    if (!appendPair(text, lines.front().start, origin, ';')) return false;
    text += "PD";
    for (const line& l : lines) {
        if (!isPlottable(l.start, origin) || !appendPair(text, l.end, origin, ',')) return false;
    }
    text.back() = ';';
    return true;
}

bool appendPolylines(std::string& text, const line_list_list& lists, const point& origin) {
    for (const line_list& lines : lists) {
        if (!appendPolyline(text, lines, origin)) return false;
    }
    return true;
}

bool allFinite(const point_list& points) {
    for (const point& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    return true;
}

}  // namespace

double toPlotterUnits(double points) {
    return points / 72 * 25.4 * 40;
}

std::optional<std::int32_t> roundPlotterUnits(double units) {
    const double rounded = std::trunc(units + 0.5);
    // Written so that NaN fails the test too.
    if (!(rounded >= kSmallestUnits && rounded <= kLargestUnits)) return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

std::optional<std::int32_t> plotterCoordinate(double points) {
    return roundPlotterUnits(toPlotterUnits(points));
}

std::optional<std::string> composeJobText(const std::string& jobName, const point_list& sortedMarks,
                                          const line_list_list& creaseFlipped,
                                          const line_list_list& cutFlipped) {
    if (sortedMarks.empty() || !allFinite(sortedMarks)) return std::nullopt;
    const point& first = sortedMarks.front();
    const point& last = sortedMarks.back();

    std::string text;
    text.reserve(expectedTextSize(creaseFlipped, cutFlipped));
    text += "MD0,0,";
    if (!appendPair(text, last, first, ',')) return std::nullopt;
    text += jobName.empty() ? "4;" : "5;";

    text += "IN;PA;SP1;";
    if (!appendPolylines(text, creaseFlipped, first)) return std::nullopt;
    text += "SP2;";
    if (!appendPolylines(text, cutFlipped, first)) return std::nullopt;
    text += "PU;!PG;";
    return text;
}

}  // namespace tarnis
