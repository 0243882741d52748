// Reading and writing the program's files. Every output is written to a temporary file beside
// its destination and moved into place, so a reader never sees half a file and a failure leaves
// the old one.
#pragma once

#include <string>
#include <string_view>

namespace tarnis::cli {

// The whole file; throws UserError when it cannot be read. `missingOk` gives "" for a file that
// does not exist.
std::string readFile(const std::string& path, bool missingOk = false);

// Throws UserError unless the folder that `path` would be written into exists.
void requireOutputFolder(const std::string& path);

// Writes `bytes` to a temporary file in the destination's folder, flushes it to the disk and
// renames it over `path`. Throws UserError, leaving `path` untouched, on any failure.
void writeFileAtomically(const std::string& path, std::string_view bytes);

// The folder part of a path ("." for a bare name), and the file name without its extension.
std::string folderOf(const std::string& path);
std::string stemOf(const std::string& path);

}  // namespace tarnis::cli
