// The plug-in module's property list: the resource that tells the host what the module is and
// which export to call.
#ifndef TARNIS_HOSTSIM_PIPL_H
#define TARNIS_HOSTSIM_PIPL_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostsim {

// Where the host finds it: resource type "PIPL", id 16000, language 2057 (English, UK).
constexpr int kPiplResourceId = 16000;
constexpr uint16_t kPiplLanguage = 2057;

struct PiplInfo {
    std::string entryPoint;  // 'wx86': the export to call
    std::string pluginName;  // 'pinm'
};

// Reads the property list: a leading int16 1, version 0, a count of 4 and four 'ADBE' properties
// 'kind' = 'SPEA', 'ivrs' = 2, 'wx86' and 'pinm' (NUL-padded names), little-endian throughout.
// nullopt, with the reason, for anything else.
std::optional<PiplInfo> parsePipl(const std::vector<uint8_t>& bytes, std::string* why = nullptr);

}  // namespace hostsim

#endif
