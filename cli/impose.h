// "impose": customers' designs, each with a count, placed by their cut lines on as few sheets
// (or as little roll) as the placement finds, written as sheets ready for `tarnis run`.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet_layout.h"

namespace tarnis::cli {

// A sheet size as the command line names it: A4, A3, SRA3, "320x450mm", or a roll whose length
// is given in metres ("1370mm x 5m").
struct SheetSize {
    std::string name;  // as given
    page_size page;
    bool roll = false;
};
std::optional<SheetSize> parseSheetSize(std::string_view text);

// A length with its unit (mm, cm, m, pt, in); a bare number is in millimetres. In points.
std::optional<double> parseLengthArgument(std::string_view text);

// "logo.png:200" as the file and its count; a file without a count is one copy. Throws UserError
// for a count that is no whole number from 1 to kMaxCopies.
struct DesignArgument {
    std::string path;
    int copies = 1;
};
inline constexpr int kMaxCopies = 100000;
DesignArgument parseDesignArgument(const std::string& text);

// The verb with its arguments (the verb's name first): 0 done, 1 refused, 2 usage.
int imposeCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);

}  // namespace tarnis::cli
