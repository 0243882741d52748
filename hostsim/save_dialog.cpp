// Answers modal dialogs from the script, so a scripted run never waits for a person.
//
// A CBT hook on the host's thread sees each dialog box (class "#32770") being activated; a timer
// then lets the dialog's own modal loop finish setting it up before the answer is typed: the text
// in the file-name box is recorded as the proposed name, the scripted name is put there and the
// Save button pressed, or Cancel. A save dialog still open a while after its answer refused it and
// is cancelled. A message box (its text in a static control with id 0xFFFF, which no file dialog
// has) is complete when activated: it is recorded and its OK posted at once. Any other dialog box
// is a fault and is closed.
// clang-format off
#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>
// clang-format on

#include <algorithm>
#include <cstring>

#include "host_state.h"
#include "save_dialog.h"

namespace hostsim {
namespace {

constexpr UINT_PTR kAnswerTimer = 0x7A51;
constexpr UINT kAnswerDelayMs = 50;
// A save dialog that has not closed this long after its answer has refused it.
constexpr UINT_PTR kRefusedTimer = 0x7A52;
constexpr UINT kRefusedAfterMs = 3000;
// The control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;

std::string windowText(HWND window) {
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    const int length = GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()),
                                      static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(length, 0)));
    return utf8FromUtf16(text);
}

// The file-name box of a common file dialog: a combo box in the newer layout, an edit box in the
// older one. Null for any other dialog box.
HWND fileNameBox(HWND dialog) {
    HWND box = GetDlgItem(dialog, cmb13);
    return box ? box : GetDlgItem(dialog, edt1);
}

// The folder the dialog shows. CDM_GETFOLDERPATH answers in the dialog's own character set, which
// is ANSI for GetSaveFileNameA.
std::string folderOf(HWND dialog) {
    char folder[MAX_PATH] = {};
    const LRESULT length =
        SendMessageA(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
    if (length <= 0) return {};
    return utf8FromUtf16(fromCodePage(folder, static_cast<int32_t>(std::strlen(folder)), CP_ACP));
}

void press(HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

// Everything a message box says: its caption and the text of its children.
std::string dialogText(HWND dialog) {
    std::string text = windowText(dialog);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::string childText = windowText(child);
        if (!childText.empty()) text += " | " + childText;
    }
    return text;
}

HWND messageBoxText(HWND dialog) {
    HWND text = GetDlgItem(dialog, kMessageBoxTextId);
    char className[16] = {};
    if (text) GetClassNameA(text, className, sizeof className);
    return _stricmp(className, "Static") == 0 ? text : nullptr;
}

bool isPanelWindow(Host::State& host, HWND window) {
    for (const auto& panel : host.panels) {
        if (window && panel->window.get() == window) return true;
    }
    return false;
}

void answerMessageBox(Host::State& host, HWND dialog, HWND text) {
    MessageBoxShown shown;
    shown.caption = windowText(dialog);
    shown.text = windowText(text);
    shown.ownedByPanel = isPanelWindow(host, GetWindow(dialog, GW_OWNER));
    if (!shown.ownedByPanel)
        host.badCall("a message box not owned by the panel's window: " + shown.text);
    host.messageBoxes.push_back(std::move(shown));
    press(dialog, IDOK);
}

void CALLBACK onRefusedTimer(HWND dialog, UINT, UINT_PTR timer, DWORD) {
    KillTimer(dialog, timer);
    try {
        Host::State::current().badCall("the save dialog did not close after its answer; cancelled");
    } catch (...) {
    }
    press(dialog, IDCANCEL);
}

void answerSaveDialog(Host::State& host, HWND dialog, HWND nameBox) {
    SaveDialogs& dialogs = host.dialogs;
    ++dialogs.shown;
    dialogs.lastProposedName = windowText(nameBox);
    dialogs.lastProposedFolder = folderOf(dialog);
    dialogs.answered.push_back(dialog);
    if (dialogs.answers.empty()) {
        host.badCall("a save dialog opened with no scripted answer; cancelled");
        press(dialog, IDCANCEL);
        return;
    }
    const std::optional<std::string> answer = dialogs.answers.front();
    dialogs.answers.pop_front();
    if (!answer) {
        press(dialog, IDCANCEL);
        return;
    }
    // An empty answer saves under the name the dialog proposed.
    if (!answer->empty())
        SetWindowTextW(nameBox, reinterpret_cast<const wchar_t*>(utf16FromUtf8(*answer).c_str()));
    press(dialog, IDOK);
    SetTimer(dialog, kRefusedTimer, kRefusedAfterMs, onRefusedTimer);
}

void answerDialog(Host::State& host, HWND dialog) {
    std::vector<HWND>& answered = host.dialogs.answered;
    const bool seenBefore = std::find(answered.begin(), answered.end(), dialog) != answered.end();
    if (HWND nameBox = fileNameBox(dialog)) {
        if (!seenBefore) return answerSaveDialog(host, dialog, nameBox);
        // Active again after its answer: the answer was refused (a message box came between).
        host.badCall("the save dialog refused its answer; cancelled");
        press(dialog, IDCANCEL);
        return;
    }
    // A message box of the save dialog's own (a name it refuses) is not the plug-in's.
    HWND owner = GetWindow(dialog, GW_OWNER);
    HWND text = messageBoxText(dialog);
    if (text && !(owner && fileNameBox(owner))) return answerMessageBox(host, dialog, text);
    host.badCall("an unexpected dialog box: " + dialogText(dialog));
    press(dialog, IDCANCEL);
}

void CALLBACK onAnswerTimer(HWND dialog, UINT, UINT_PTR timer, DWORD) {
    KillTimer(dialog, timer);
    try {
        answerDialog(Host::State::current(), dialog);
    } catch (...) {
    }
}

LRESULT CALLBACK cbtHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        // Wine also reports the activation of another process's window (a second simulator on
        // the same display): only this thread's dialogs are ours to answer.
        if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
            return CallNextHookEx(nullptr, code, wParam, lParam);
        char className[16] = {};
        GetClassNameA(window, className, sizeof className);
        if (std::strcmp(className, "#32770") == 0) {
            // A message box is complete when it is activated: its answer waits in the queue
            // for its modal loop.
            if (messageBoxText(window) && !fileNameBox(window)) {
                try {
                    answerDialog(Host::State::current(), window);
                } catch (...) {
                }
            } else {
                SetTimer(window, kAnswerTimer, kAnswerDelayMs, onAnswerTimer);
            }
        }
    } else if (code == HCBT_DESTROYWND) {
        try {
            std::vector<HWND>& answered = Host::State::current().dialogs.answered;
            answered.erase(
                std::remove(answered.begin(), answered.end(), reinterpret_cast<HWND>(wParam)),
                answered.end());
        } catch (...) {
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void installSaveDialogHook(SaveDialogs& dialogs) {
    dialogs.hook.reset(SetWindowsHookExW(WH_CBT, cbtHook, nullptr, GetCurrentThreadId()));
}

}  // namespace hostsim
