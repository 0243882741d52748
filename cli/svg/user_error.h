// The one kind of failure the program reports to its user: a sentence that says what is wrong
// with the input or the request, printed on standard error before a non-zero exit.
#pragma once

#include <stdexcept>
#include <string>

namespace tarnis::cli {

class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tarnis::cli
