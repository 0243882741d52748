// What "S" proposes in its save dialog (the command itself is in commands.h).
#pragma once

#include <string>

namespace tarnis {

// Whether a job name can be proposed as a file name in the job folder: no path separator, drive,
// "." or "..", and nothing Windows forbids in a file name.
bool isPlainFileName(const std::string& name);

}  // namespace tarnis
