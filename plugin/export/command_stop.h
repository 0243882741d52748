// How a command ends, and how it stops: a command either does its whole work, or stops and tells
// the operator, in one sentence, what was not done and why.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "ai_error.h"
#include "sentences.h"

namespace tarnis {

// What a command tells the operator: nothing (it did its work, or the operator cancelled it), or
// the sentence that says what was not done and why.
using Notice = std::optional<Said>;

// Raised inside a command that stops; said() is the sentence for the operator, what() its English.
class CommandStopped : public std::runtime_error {
public:
    explicit CommandStopped(Said why) : std::runtime_error(why.english()), said_(std::move(why)) {}
    const Said& said() const { return said_; }

private:
    Said said_;
};

// Runs one step of a command: a host call that fails inside it stops the command with `why`.
template <class Fn>
decltype(auto) step(const Said& why, Fn&& fn) {
    try {
        return fn();
    } catch (const ai::Error&) {
        throw CommandStopped(why);
    }
}

// Runs a whole command and answers its notice. `otherwise` is said when something that has no
// sentence of its own stops it (memory ran out, ...): the command never ends without a word.
template <class Fn>
Notice runCommand(const Said& otherwise, Fn&& fn) {
    try {
        fn();
        return std::nullopt;
    } catch (const CommandStopped& stop) {
        return stop.said();
    } catch (...) {
        return otherwise;
    }
}

}  // namespace tarnis
