// The spot colours that name a cut line rather than ink ("CutContour" and its kin), said once for
// every direction: reading customers' designs, and writing the line into a print file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnis::cli {

// The names that mark a cut line when none are given on the command line.
const std::vector<std::string>& defaultCutSpotNames();

// The spot colours the print PDF strokes its cut and crease lines in, unless renamed: the cut
// line's is the first of defaultCutSpotNames, so that a file written is read back alike.
const std::string& writtenCutSpotName();
const std::string& writtenCreaseSpotName();

// The spot colours a print PDF's cut and crease lines are stroked in.
struct CutSpotColours {
    std::string cut = writtenCutSpotName();
    std::string crease = writtenCreaseSpotName();
};

// A spot colour's name as names are compared: lower case, without blanks, hyphens or
// underscores ("Thru-cut" and "THRU CUT" are the same colour).
std::string spotNameKey(std::string_view name);

// Whether `name` is one of `names` as spot colours are compared.
bool isCutSpotName(std::string_view name, const std::vector<std::string>& names);

}  // namespace tarnis::cli
