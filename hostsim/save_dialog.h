// The modal save dialogs of a run and the scripted answers for them: a hook on the host's thread
// answers each one as it opens (save_dialog.cpp), so that a scripted run never waits for a person.
#ifndef TARNIS_HOSTSIM_SAVE_DIALOG_H
#define TARNIS_HOSTSIM_SAVE_DIALOG_H

#include <windows.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "win32_owners.h"

namespace hostsim {

struct SaveDialogs {
    // A file name to save as (empty: the one proposed), or nothing: cancel.
    std::deque<std::optional<std::string>> answers;
    std::optional<std::string> lastProposedName, lastProposedFolder;
    int shown = 0;
    std::vector<HWND>
        answered;  // dialogs already answered, so a re-activation is not answered again
    UniqueHook hook;
};

void installSaveDialogHook(SaveDialogs& dialogs);

}  // namespace hostsim

#endif
