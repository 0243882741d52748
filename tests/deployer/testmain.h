#ifndef TESTMAIN_H
#define TESTMAIN_H

#include <QApplication>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#include <winternl.h>
#endif

// QTest watches each test function from a thread of its own, which it starts suspended. Where
// Wine's 32-bit half runs under qemu-i386 (the only way it runs on this project's machines), a
// thread that starts suspended crashes as soon as it is resumed. QTest leaves the watchdog out
// while a debugger is attached, so the tests say that one is; CTest's time limit still holds.
inline void leaveOutQTestWatchdog() {
#ifdef Q_OS_WIN
    PROCESS_BASIC_INFORMATION process;
    if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &process,
                                  sizeof process, nullptr) == 0)
        process.PebBaseAddress->BeingDebugged = TRUE;
#endif
}

// QTEST_MAIN, less the watchdog.
#define DEPLOYER_TEST_MAIN(TestObject)                   \
    int main(int argc, char* argv[]) {                   \
        leaveOutQTestWatchdog();                         \
        QApplication application(argc, argv);            \
        application.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject test;                                 \
        return QTest::qExec(&test, argc, argv);          \
    }

#endif  // TESTMAIN_H
