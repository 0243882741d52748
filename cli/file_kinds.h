// What an existing file holds, told from its first bytes, so that no verb replaces a file of
// another kind (a drawing under a PDF, a photo under a job file) by a slip of -o.
#pragma once

#include <optional>
#include <string>

#include "files.h"

namespace tarnis::cli {

// The kinds of file the verbs write.
enum class OutputKind { svgSheet, pdf, png, jobFile };

// What the file at `path` holds, for messages: "an SVG drawing", "a PDF", "a PNG picture",
// "a job file (HPGL)", "a JPEG picture", "a text file", ...; nothing when it is missing or empty
// (replacing it loses nothing) or holds a file of `kind`.
std::optional<std::string> otherKindIn(const std::string& path, OutputKind kind);

// Throws UserError, naming the file and what it holds, when `path` exists and holds a file of
// another kind than `kind`, unless it is the input sheet itself (`input`) or `force` is set.
// `instead` says what else to do ("give another name with -o").
void refuseReplacingOtherKind(const std::string& path, OutputKind kind,
                              const std::optional<FileIdentity>& input, bool force,
                              const char* instead);

// What the file at `path` holds, told from its first bytes, for messages ("a job file (HPGL)",
// "a text file", ...); nothing when it cannot be read or is empty.
std::optional<std::string> describedKind(const std::string& path);

// For a file given as the sheet that another verb takes (a picture or a PDF, which impose places;
// a job file, which cut writes): what it holds and that verb, as a sentence. Nothing for an SVG
// drawing or any other file (the sheet's reader then says what is wrong with it).
std::optional<std::string> notASheet(const std::string& path);

}  // namespace tarnis::cli
