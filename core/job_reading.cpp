/*
 * Splits a job text at its semicolons and collects the pen positions into strokes. The chosen pen
 * carries over from one instruction to the next, and each PD extends the stroke opened last, so
 * "PU0,0;PD10,0,10,20;" gives one stroke of three points.
 */
#include "job_reading.h"

#include <stdexcept>
#include <string>

namespace tarnis {

namespace {

// Reads the integer at the front of `text`, advancing past it.
bool takeInteger(std::string_view& text, long& value) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    const std::size_t digitsFrom = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digitsFrom) return false;
    try {
        // At least one digit is certain here, so only a number too large for long can throw;
        // `text` is then left unadvanced.
        value = std::stol(std::string(text.substr(0, i)));
    } catch (const std::out_of_range&) {
        return false;
    }
    text.remove_prefix(i);
    return true;
}

// The positions "Y,X,Y,X..." of one instruction's arguments, appended to `stroke`.
void takePositions(std::string_view arguments, PlotterStroke& stroke) {
    long down = 0, right = 0;
    while (takeInteger(arguments, down) && !arguments.empty() && arguments.front() == ',') {
        arguments.remove_prefix(1);
        // A Y without a readable X is dropped, while the pairs before it stay: "10,20,30" adds
        // only {10, 20}.
        if (!takeInteger(arguments, right)) break;
        stroke.points.push_back({down, right});
        if (!arguments.empty() && arguments.front() == ',') arguments.remove_prefix(1);
    }
}

}  // namespace

std::vector<PlotterStroke> readJobStrokes(std::string_view jobText) {
    std::vector<PlotterStroke> strokes;
    int pen = 0;
    while (!jobText.empty()) {
        const std::size_t end = jobText.find(';');
        // Without a closing semicolon `end` is npos, and the rest of the text is the last
        // instruction.
        std::string_view instruction = jobText.substr(0, end);
        jobText.remove_prefix(end == std::string_view::npos ? jobText.size() : end + 1);
        const std::string_view name = instruction.substr(0, 2);
        // The name may be shorter than two characters, even empty, so its real size is removed.
        instruction.remove_prefix(name.size());
        if (name == "SP") {
            pen = instruction == "1" ? 1 : 2;
        } else if (name == "PU" && !instruction.empty()) {
            strokes.push_back({pen, {}});
            takePositions(instruction, strokes.back());
        } else if (name == "PD" && !strokes.empty()) {
            takePositions(instruction, strokes.back());
        }
    }
    return strokes;
}

}  // namespace tarnis
