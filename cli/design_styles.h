// A customer's design carries its own style sheets; on a sheet beside other designs and the
// shop's marks they would style everything there. Before a design is placed, its style sheets
// are applied to its own elements and taken out: each element's style attribute then holds, in
// cascade order, every declaration that reaches it, and no rule is left to match anything else.
#pragma once

#include <pugixml.hpp>

#include <string>

namespace tarnis::cli {

// Applies the <style> elements under `root` to the elements under it and removes them. Throws
// UserError, naming `path` and the rule, for a style sheet that asks for another file (@import,
// url() to anything but the design's own elements) or has a rule whose selector is not read
// (which would leave the design looking other than it does alone).
void applyDesignStyleSheets(pugi::xml_node root, const std::string& path);

}  // namespace tarnis::cli
