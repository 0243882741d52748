// The job counter.
#pragma once

#include <optional>
#include <string>

namespace tarnis {

// The settings file that keeps the last job number issued.
inline constexpr const char* kCounterFile = "C:\\Users\\Public\\Documents\\MyPlugin.ini";

// Issues the next job number: the stored counter plus one, written back before it is returned.
// Issues nothing, and leaves the file as it was, when the stored value is not a number or leaves
// no room for a 9-digit number, or when the new value cannot be written back (a number is never
// issued twice).
std::optional<std::string> nextJobNumber();

// Whether a job name can be proposed as a file name in the job folder: no path separator, drive,
// "." or "..", and nothing Windows forbids in a file name.
bool isPlainFileName(const std::string& name);

}  // namespace tarnis
