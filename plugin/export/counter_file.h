// The job counter, kept in the counter file.
#pragma once

#include <optional>
#include <string>

namespace tarnis {

// The settings file that keeps the last job number issued.
inline constexpr const char* kCounterFile = "C:\\Users\\Public\\Documents\\MyPlugin.ini";

// Issues the next job number: the stored counter plus one, written back and on disk before it is
// returned. Read, increment and write-back are one step for every process of the machine, in
// every session, so no number is issued twice. Only a machine without the counter file starts
// afresh (its first number is 50000001). Issues nothing, and leaves the file as it was, when the
// file cannot be read (held open by another program, no access) or holds no value under its key,
// or one that is empty, not a plain number or leaves no room for a 9-digit number. Issues nothing
// either when the new value cannot be written back.
std::optional<std::string> nextJobNumber();

// The stored counter as that step reads it: 50000000 when there is no counter file; nothing when
// the file cannot be read or holds no value under its key, or one that is empty or not a plain
// number.
std::optional<long long> readJobCounter();

}  // namespace tarnis
