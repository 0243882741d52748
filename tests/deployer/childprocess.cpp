/*
 * Starts a program with pipes as its standard input and output, while its errors go where the
 * caller's own go. start() comes first and fills in the handles, waitForOutput() collects output
 * until a given text has arrived, and finish() closes the input before it waits. The destructor
 * calls finish() too, so a started child is waited for even when a test returns early.
 */
#include "childprocess.h"

#include <QDir>

#include <windows.h>

namespace {

// One argument as the C runtime's command-line parser reads it back: in double quotes, with
// the backslashes before a quote doubled.
QString quoted(const QString& argument) {
    QString result = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        // Backslashes act as escapes only before a quote: a\"b gets three before its quote (2 * 1
        // + 1), while the one in C:\dir stays single.
        const int repeat = c == QLatin1Char('"') ? 2 * backslashes + 1 : backslashes;
        result += QString(repeat, QLatin1Char('\\')) + c;
        backslashes = 0;
    }
    return result + QString(2 * backslashes, QLatin1Char('\\')) + QLatin1Char('"');
}

void closeHandle(void*& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

}  // namespace

ChildProcess::~ChildProcess() {
    finish();
}

bool ChildProcess::start(const QString& program, const QStringList& arguments) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    if (!CreatePipe(&childInput, &input, &inherited, 0)) return false;
    if (!CreatePipe(&output, &childOutput, &inherited, 0)) return false;
    // Only the child's ends are inherited.
    SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);

    QString commandLine = quoted(QDir::toNativeSeparators(program));
    for (const QString& argument : arguments) commandLine += QLatin1Char(' ') + quoted(argument);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started = {};
    const bool ok = CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(commandLine.data()), nullptr,
                                   nullptr, TRUE, 0, nullptr, nullptr, &startup, &started);
    CloseHandle(childInput);
    // The child holds its own copy. If this write end stayed open here, ReadFile would block after
    // the child's exit instead of failing.
    CloseHandle(childOutput);
    if (!ok) return false;
    CloseHandle(started.hThread);
    process = started.hProcess;
    return true;
}

bool ChildProcess::waitForOutput(const QByteArray& text) {
    char buffer[256];
    DWORD count = 0;
    while (!received.contains(text)) {
        if (!output || !ReadFile(output, buffer, sizeof buffer, &count, nullptr) || count == 0)
            return false;
        received.append(buffer, int(count));
    }
    return true;
}

int ChildProcess::finish() {
    // holdmodule runs until its input ends, so waiting for it before this close would never
    // return.
    closeHandle(input);
    if (!process) return -1;
    DWORD exitCode = DWORD(-1);
    if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process, &exitCode))
        exitCode = DWORD(-1);
    closeHandle(process);
    closeHandle(output);
    return int(exitCode);
}
