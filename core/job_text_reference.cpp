/*
 * Builds the whole job text in separate stages, each producing complete lists for the next.
 * jobText flattens the paths of a layer into lines and mirrors them, then hands both layers to
 * composeJobText, which shifts them to the first mark and writes them behind the mark record. One
 * coordinate that number cannot format turns the whole result into nothing. The caller's Counters
 * runs through the flattening and adds up across both layers.
 */
#include "job_text_reference.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "job_text.h"

namespace tarnis::reference {

namespace {

point evaluate(const bezier& curve, double t, Counters& counters) {
    ++counters.curveEvaluations;
    return bezierPoint(curve, t);
}

// A length in points as the text writes it, or nothing when it cannot be written.
std::optional<std::string> number(double points) {
    const std::optional<std::int32_t> units = plotterCoordinate(points);
    if (!units) return std::nullopt;
    return std::to_string(*units);
}

// "Y,X" followed by the terminator.
bool appendPair(std::string& text, const point& p, char terminator) {
    // Both numbers are made before the text is touched, so a refusal leaves no half pair behind.
    const std::optional<std::string> down = number(p.y);
    const std::optional<std::string> right = number(p.x);
    if (!down || !right) return false;
    text += *down + "," + *right + terminator;
    return true;
}

bool isPlottable(const point& p) {
    return number(p.y) && number(p.x);
}

bool appendPolylines(std::string& text, const line_list_list& shifted) {
    for (const line_list& lines : shifted) {
        if (lines.empty()) continue;
        text += "PU";
        if (!appendPair(text, lines.front().start, ';')) return false;
        text += "PD";
        for (const line& l : lines) {
            // Only the end is written, but the start is checked as well: a start that cannot be
            // written refuses the job even though it would not show in the text.
            if (!isPlottable(l.start) || !appendPair(text, l.end, ',')) return false;
        }
        // The list is not empty here, so the last character is the comma behind the last pair. One
        // line from the first mark to 72 points right of it gives PU0,0;PD0,1016;
        text.back() = ';';
    }
    return true;
}

}  // namespace

line_list flattenBezier(const bezier& curve, double step, double tolerance, Counters& counters) {
    // Written so that a NaN step is refused too.
    if (!(step >= kMinCurveStep && step <= kMaxCurveStep)) return {};
    // Control points resting on the end points make the curve straight, so one line replaces it
    // without any evaluation.
    if (curve.p0.x == curve.p1.x && curve.p0.y == curve.p1.y && curve.p2.x == curve.p3.x &&
        curve.p2.y == curve.p3.y)
        return {{curve.p0, curve.p3}};
    line_list lines;
    double prev = 0;
    double t = 0;
    while (t < 1) {
        const point mid = evaluate(curve, (prev + t + step) / 2, counters);
        const point a = evaluate(curve, prev, counters);
        const point b = evaluate(curve, std::min(t + step, 1.0), counters);
        const double d = chordDeviation(mid, a, b);
        if (tolerance > d) {
            // Once t + step reaches 1, either branch adds a line to parameter 1, so the polyline
            // ends on the curve's end.
            if (t + step >= 1) lines.push_back({a, evaluate(curve, 1, counters)});
        } else {
            lines.push_back({a, evaluate(curve, t + step < 1 ? t : 1, counters)});
            prev = t;
        }
        t = t + step;
    }
    return lines;
}

line_list_list flattenPaths(const bezier_list_list& paths, double step, double tolerance,
                            Counters& counters) {
    line_list_list result;
    for (const bezier_list& path : paths) {
        line_list lines;
        for (const bezier& curve : path) {
            const line_list curveLines = flattenBezier(curve, step, tolerance, counters);
            lines.insert(lines.end(), curveLines.begin(), curveLines.end());
        }
        result.push_back(std::move(lines));
    }
    return result;
}

std::optional<std::string> composeJobText(const std::string& jobName, const point_list& sortedMarks,
                                          const line_list_list& creaseFlipped,
                                          const line_list_list& cutFlipped) {
    if (sortedMarks.empty()) return std::nullopt;
    // Marks between the first and the last are not written, so this loop is their only check.
    for (const point& m : sortedMarks) {
        if (!std::isfinite(m.x) || !std::isfinite(m.y)) return std::nullopt;
    }
    const point first = sortedMarks.front();
    const point last = sortedMarks.back();

    std::string mdStr = "MD0,0,";
    // Marks at (10, 10) and (82, 154) lie 72 points across and 144 down, which gives
    // MD0,0,2032,1016, before the closing 4; or 5;
    if (!appendPair(mdStr, {last.x - first.x, last.y - first.y}, ',')) return std::nullopt;
    mdStr += jobName.empty() ? "4;" : "5;";

    std::string lineStr = "IN;PA;SP1;";
    if (!appendPolylines(lineStr, shiftLineLists(creaseFlipped, first))) return std::nullopt;
    lineStr += "SP2;";
    if (!appendPolylines(lineStr, shiftLineLists(cutFlipped, first))) return std::nullopt;
    lineStr += "PU;!PG;";
    return mdStr + lineStr;
}

std::optional<std::string> jobText(const std::string& jobName, const point_list& sortedMarks,
                                   const bezier_list_list& creasePaths,
                                   const bezier_list_list& cutPaths, double step, double tolerance,
                                   Counters& counters) {
    const line_list_list crease =
        flipLineLists(flattenPaths(creasePaths, step, tolerance, counters));
    const line_list_list cut = flipLineLists(flattenPaths(cutPaths, step, tolerance, counters));
    // Qualified because argument-dependent lookup could also find the function of the same name
    // and parameters in tarnis.
    return reference::composeJobText(jobName, sortedMarks, crease, cut);
}

}  // namespace tarnis::reference
