// What an earlier `run` left in a folder: the sheet it wrote, carrying that job's number, beside
// the job's print copy and preview. A new run of a sheet of the same name would replace them and
// leave the earlier job with a job file and nothing to print it from.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnis::cli {

struct EarlierRun {
    std::string jobNumber;
    std::vector<std::string> outputs;    // those of the names given that stand there, in that order
    std::optional<std::string> jobFile;  // <number>.plt beside them, which no new run replaces
};

// The earlier job whose outputs stand at `sheetPath` (the sheet that run writes, read for its QR
// layer) and `otherOutputs`; nothing when no sheet carrying a job number stands there.
std::optional<EarlierRun> earlierRun(const std::string& folder, const std::string& sheetPath,
                                     const std::vector<std::string>& otherOutputs);

// Throws UserError, saying whose outputs they are, unless `force`: before any number is spent.
void refuseReplacingEarlierRun(const std::optional<EarlierRun>& earlier, bool force);

// "replaces the print files of job N (...)", for the report of a forced run.
std::string replacedEarlierRun(const EarlierRun& earlier);

}  // namespace tarnis::cli
