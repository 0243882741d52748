// The job counter kept in a settings file of the plug-in's format ("[TARNISAIOP]" "QRCODE=..."),
// shared safely by every process that issues numbers from it.
#pragma once

#include <string>

namespace tarnis::cli {

// The counter file when none is given: MyPlugin.ini in the user's state folder
// ($XDG_STATE_HOME/tarnis, or ~/.local/state/tarnis), the folder made when missing.
std::string defaultCounterFile();

// Issues the next job number from the counter file: the stored counter plus one, written back
// before it is returned. The file is the one its name leads to through any symbolic links (the
// links stay), and a lock on that file's "<file>.lock" is held from the read to the write, so two
// processes never issue the same number, whatever name each gives the counter. The file keeps
// its mode, owner and group. A missing file counts as 50000000. Throws UserError, issuing nothing
// and leaving the file as it was, when the stored value is not a counter or has no 9-digit
// successor, or when the file cannot be written (read-only, its folder not writable, not a
// regular file).
std::string issueJobNumber(const std::string& counterFile);

}  // namespace tarnis::cli
