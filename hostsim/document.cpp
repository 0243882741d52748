// Placeholder definitions so that tests can link while the simulator is written.
#include "document.h"

namespace hostsim {

Art makePath(const std::vector<Point>&, bool) {
    return {};
}
Art makePointText(Point, const std::u16string&) {
    return {};
}
Layer makeLayer(const std::u16string&, std::vector<Art>) {
    return {};
}
std::optional<Document> readDocumentJson(const std::string&, std::string*) {
    return {};
}
std::string writeDocumentJson(const Document&) {
    return {};
}
std::u16string utf16FromUtf8(const std::string&) {
    return {};
}
std::string utf8FromUtf16(const std::u16string&) {
    return {};
}

}  // namespace hostsim
