#include "svg_number.h"

#include <charconv>

namespace tarnis::cli {

std::string formatNumber(double value) {
    if (value == 0) value = 0;  // "-0" reads back the same but looks like a mistake
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

}  // namespace tarnis::cli
