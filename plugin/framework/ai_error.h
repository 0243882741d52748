// The exception that carries a host error code out of a guarded host call.
#pragma once

#include <exception>

#include "ai_host.h"

namespace ai {

class Error : public std::exception {
public:
    explicit Error(AIErr code) : code_(code) {}
    AIErr code() const noexcept { return code_; }
    const char* what() const noexcept override { return "host call failed"; }

private:
    AIErr code_;
};

}  // namespace ai
