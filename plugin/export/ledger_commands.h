// Q's and S's use of the shop's job ledger, when the settings file names one (job_ledger.h).
#pragma once

#include <string>

#include "command_stop.h"

namespace tarnis {

// Q's job number: from the job ledger when the settings file names one, from the counter file
// when it names none. A ledger that is named but issues nothing stops the command with the reason:
// the counter file is never the fall-back, as its numbers would collide with the ledger's.
// Raises CommandStopped with the sentence for the operator.
std::string issueJobNumber();

// S's record of the job file just written at `path` for job `jobName`, when the settings file
// names a ledger. The job file stays whatever happens here: what was not recorded is the notice.
Notice recordJobFile(const std::string& path, const std::string& jobName);

}  // namespace tarnis
