// The help of the program and of each verb, as `--help` prints it: a verb's usage line, and its
// text with the machine's counter folder written COUNTER_FOLDER.
#pragma once

namespace tarnis::cli::help {

extern const char* const kProgramHelp;
extern const char* const kLedgerOption;
extern const char* const kMarksUsage;
extern const char* const kMarksHelp;
extern const char* const kQrUsage;
extern const char* const kQrHelp;
extern const char* const kPdfUsage;
extern const char* const kPdfHelp;
extern const char* const kContourUsage;
extern const char* const kContourHelp;
extern const char* const kCutUsage;
extern const char* const kCutHelp;
extern const char* const kRunUsage;
extern const char* const kRunHelp;
extern const char* const kJobsUsage;
extern const char* const kJobsHelp;
extern const char* const kLedgerUsage;
extern const char* const kLedgerHelp;
extern const char* const kImposeUsage;
extern const char* const kImposeHelp;

}  // namespace tarnis::cli::help
