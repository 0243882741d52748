/*
 * Turns a wording and its parts into one string, filling each gap left to right in the same
 * language.
 */
#include "sentences.h"

namespace tarnis {

std::string Said::in(Language language) const {
    if (wording_ == nullptr) return verbatim_;
    const std::string text = language == Language::Chinese ? wording_->chinese : wording_->english;
    std::string said;
    std::size_t part = 0;
    std::size_t from = 0;
    for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", from)) {
        said.append(text, from, at - from);
        // A gap with no part left is dropped: "{}" never reaches the operator.
        if (part < parts_.size()) said += parts_[part++].in(language);
        from = at + 2;
    }
    said.append(text, from, std::string::npos);
    return said;
}

}  // namespace tarnis
