// The options of every verb, read alike: "--name VALUE" or "--name=VALUE", lengths and areas with
// their unit, whole numbers and choices, each refusal a UsageError that says what is expected.
#pragma once

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "raster_images.h"
#include "text.h"

namespace tarnis::cli {

// A command line that is not understood: printed with the verb's usage, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The arguments after the verb's name, one at a time, as a verb's parser walks them.
class ArgumentCursor {
public:
    // `arguments` starts with the verb's name, which is skipped; it must outlive the cursor.
    explicit ArgumentCursor(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    // Moves to the next argument not yet taken as a value; false past the last.
    bool next() {
        at_ = taken_ + 1;
        taken_ = at_;
        return at_ < arguments_.size();
    }
    // The argument this step began with, even once value() has taken the one after it.
    const std::string& current() const { return arguments_[at_]; }

    bool isHelp() const { return current() == "-h" || current() == "--help"; }
    // Whether the argument is an option (a dash and more), not an operand.
    bool isOption() const { return current().size() > 1 && current()[0] == '-'; }

    // The value when the argument names the option: "--name VALUE" (the value is taken too) or
    // "--name=VALUE". Throws UsageError when the name ends the command line.
    std::optional<std::string> value(const std::string& name);

private:
    const std::vector<std::string>& arguments_;
    std::size_t at_ = 0;
    std::size_t taken_ = 0;  // the last argument read: current(), or the value after it
};

// A number and its unit as a length is written on the command line ("2mm", "0.08in", "1370 mm"):
// the number in SVG's grammar, the unit after it in lower case, empty when there is none.
struct NumberAndUnit {
    double value = 0;
    std::string unit;
};
std::optional<NumberAndUnit> splitNumberAndUnit(std::string_view text);

// A length in points from its number and unit: mm, cm, m, in, pt, pc, px (96 to the inch) or q
// (a quarter millimetre), in lower case; nothing for any other unit, or none.
std::optional<double> inPoints(double value, std::string_view unit);

// A length in points. Every length on the command line carries its unit: a bare number could
// mean pixels or millimetres.
double lengthOption(std::string_view text, const std::string& name);

// An area with its squared unit ("1.5mm2" or "1.5mm²"), in square points; not negative.
double areaOption(std::string_view text, const std::string& name);

// A percentage ("20%", "20 %" or "20"), above 0 and up to 100, as a fraction of 1.
double percentOption(std::string_view text, const std::string& name);

// A colour: white, black, #rrggbb or #rgb.
RgbColour colourOption(std::string_view text, const std::string& name);

// A whole number from `first` to `last`, in digits alone, for `what` ("--limit", "a job number").
long long wholeNumber(std::string_view text, long long first, long long last,
                      const std::string& what);

// "a, b or c".
std::string listedChoices(const std::vector<std::string_view>& names);

// One of the choices by its name; the message lists them ("--rotate is none, quarter or any").
template <class T>
T choiceOption(std::string_view text, const std::string& name,
               std::initializer_list<std::pair<std::string_view, T>> choices) {
    for (const auto& [choice, value] : choices)
        if (text == choice) return value;
    std::vector<std::string_view> names;
    for (const auto& choice : choices) names.push_back(choice.first);
    throw UsageError(name + " is " + listedChoices(names) + ", not \"" + printable(text) + "\"");
}

}  // namespace tarnis::cli
