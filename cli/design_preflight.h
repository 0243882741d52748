// What a design would print other than its customer made it, told before the sheet is printed:
// a font that is not installed and the one printed in its place, and artwork that reaches beyond
// the design's own page (clipped at the page edge). The sheet is still made: the customer's own
// viewer shows the same substitute and the same clipping, and a shop decides whether to ask.
#pragma once

#include <string>
#include <vector>

#include "design_loading.h"

namespace tarnis::cli {

// The warnings about one design, each a sentence naming the design.
std::vector<std::string> designWarnings(const LoadedDesign& design);

}  // namespace tarnis::cli
