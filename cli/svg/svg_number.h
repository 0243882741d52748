// Numbers as the program writes them into SVG attributes.
#pragma once

#include <string>

namespace tarnis::cli {

// The shortest decimal text that reads back as exactly `value` ("25.511811023622048", "12",
// "-0.5"), so that geometry written and read again is unchanged.
std::string formatNumber(double value);

}  // namespace tarnis::cli
