/*
 * Matches colour names by a reduced key: isCutSpotName passes both the name asked about and each
 * listed one through spotNameKey, so letter case, blanks, tabs, hyphens and underscores make no
 * difference.
 */
#include "spot_colours.h"

#include <algorithm>

namespace tarnis::cli {

const std::vector<std::string>& defaultCutSpotNames() {
    static const std::vector<std::string> names = {
        "CutContour", "CutContur", "Thru-cut", "ThruCut", "KissCut", "Die", "DieCut", "Dieline"};
    return names;
}

const std::string& writtenCutSpotName() {
    return defaultCutSpotNames().front();
}

const std::string& writtenCreaseSpotName() {
    static const std::string name = "Crease";
    return name;
}

std::string spotNameKey(std::string_view name) {
    std::string key;
    for (const char c : name) {
        if (c == ' ' || c == '\t' || c == '-' || c == '_') continue;
        key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return key;
}

bool isCutSpotName(std::string_view name, const std::vector<std::string>& names) {
    const std::string key = spotNameKey(name);
    // An empty key, as from "" or "--", matches nothing, not even a blank entry in `names`.
    return !key.empty() && std::any_of(names.begin(), names.end(),
                                       [&](const std::string& n) { return spotNameKey(n) == key; });
}

}  // namespace tarnis::cli
