// The job counter kept in a settings file of the plug-in's format ("[TARNISAIOP]" "QRCODE=..."),
// shared safely by every process that issues numbers from it.
#pragma once

#include <string>

namespace tarnis::cli {

// The folder of the machine's own counter, one for every account as the plug-in keeps one per
// machine: a build setting, /var/lib/tarnis unless the build says otherwise, which the package
// makes (group tarnis, set-group-ID, writable by the group).
std::string sharedCounterFolder();
// Another folder in its place, for this process and those it forks (the tests).
void useSharedCounterFolder(const std::string& folder);

// The counter file when none is given: MyPlugin.ini in the shared counter folder. Throws
// UserError, with the sentence that fixes it, when the folder does not exist (a build from the
// source tree, without the package) or this account may not write the counter in it.
std::string defaultCounterFile();

// The counter this account kept before the machine's shared one, read but never written:
// MyPlugin.ini in $XDG_STATE_HOME/tarnis or ~/.local/state/tarnis; "" without either variable.
std::string earlierAccountCounter();

// Issues the next job number from the counter file: the stored counter plus one, written back
// before it is returned. The file is the one its name leads to through any symbolic links (the
// links stay), and a lock on that file's "<file>.lock" is held from the read to the write, so two
// processes never issue the same number, whatever name each gives the counter. The file keeps
// its mode, owner and group. A missing file counts as 50000000. Throws UserError, issuing nothing
// and leaving the file as it was, when the stored value is not a counter or has no 9-digit
// successor, or when the file cannot be written (read-only, its folder not writable, not a
// regular file). A counter made new in a folder its group may write is made writable by that group
// too. When `earlierCounter` names a counter file that holds a higher value (an account's own
// counter from before the shared one), the count continues after that instead, and
// `*continuedEarlier` says so.
std::string issueJobNumber(const std::string& counterFile, const std::string& earlierCounter = {},
                           bool* continuedEarlier = nullptr);

}  // namespace tarnis::cli
