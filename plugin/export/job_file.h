// The cutting job: its text from the document, and the file that holds it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "command_stop.h"
#include "core/job_text.h"
#include "job_settings.h"

namespace tarnis {

// The job text of the current document, written path by path as the tool layers are read. Raises
// CommandStopped, with the sentence for the operator, when the document has no registration marks,
// a coordinate cannot be written (not finite, or outside the plotter's 32-bit range), or any read
// of the job number, the marks, the tool layers or their art failed: a job is made only from
// every path. A job that is not made leaves the document as it was: a tool layer made by the read
// is taken away again.
JobText buildJobText(const JobSettings& settings);

// Writes the job text to `path`. The file appears whole or not at all: the text goes to a file of
// a short name beside it, which is on disk before it replaces `path`. Without a job text nothing
// is written and an existing file at `path` is left as it was. Answers whether the file was
// written; a job that cannot be made raises CommandStopped (buildJobText).
bool writeJobFile(const std::string& path, const JobSettings& settings);

// Writes the text that `makeText` makes to `path` in that way. Nothing is left beside `path` on
// any path that fails, `makeText` throwing included (the exception goes on to the caller).
bool writeWholeFile(const std::string& path,
                    const std::function<std::optional<JobText>()>& makeText);

}  // namespace tarnis
