#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a helper program with pipes to its standard input and output. QProcess would do, but it
// waits for its child through the Windows thread pool, and under Wine's 32-bit half emulated by
// qemu-i386 (the only way it runs on this project's machines) the pool's threads crash at start.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    bool start(const QString& program, const QStringList& arguments);
    // Reads the child's output until it holds text; false when the output ends first.
    bool waitForOutput(const QByteArray& text);
    // Ends the child's input, waits for the child to end and returns its exit code (-1 when it
    // could not be had).
    int finish();

private:
    void* process = nullptr;
    void* input = nullptr;
    void* output = nullptr;
    QByteArray received;
};

#endif  // CHILDPROCESS_H
