// The job counter: the counter file, read and written back in one turn for every process of the
// machine.
#include "counter_file.h"

#include <windows.h>

#include <sddl.h>

#include "core/job_counter.h"
#include "kernel_handle.h"

namespace tarnis {

namespace {

// A counter file larger than this is not the plug-in's.
constexpr LONGLONG kCounterFileLimit = 64 * 1024;

// Every plug-in on the machine, in any session and of any user, takes its turn at the counter
// under this mutex. Everyone may wait for it and release it (SYNCHRONIZE | MUTEX_MODIFY_STATE),
// and nothing more.
constexpr const char* kCounterMutex = "Global\\TarnisJobCounter";
constexpr const char* kCounterMutexAccess = "D:(A;;0x00100001;;;WD)";
constexpr DWORD kCounterTurnTimeoutMs = 5000;

// One turn at the counter, held from construction to destruction. A turn whose holder died passes
// on: its write-back was one write of the whole text, made or not made.
class CounterTurn {
public:
    CounterTurn() {
        PSECURITY_DESCRIPTOR access = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(
                kCounterMutexAccess, SDDL_REVISION_1, &access, nullptr))
            return;
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, access, FALSE};
        mutex_ = KernelHandle(
            CreateMutexExA(&attributes, kCounterMutex, 0, SYNCHRONIZE | MUTEX_MODIFY_STATE));
        LocalFree(access);
        if (!mutex_) return;
        const DWORD waited = WaitForSingleObject(mutex_.get(), kCounterTurnTimeoutMs);
        held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ~CounterTurn() {
        if (held_) ReleaseMutex(mutex_.get());
    }
    CounterTurn(const CounterTurn&) = delete;
    CounterTurn& operator=(const CounterTurn&) = delete;

    bool held() const { return held_; }

private:
    KernelHandle mutex_;
    bool held_ = false;
};

// The counter file, open for a whole turn: others may read it meanwhile, nobody may write it.
KernelHandle openCounterFile(DWORD disposition) {
    return KernelHandle(CreateFileA(kCounterFile, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The counter file's text and the counter it holds.
struct StoredCounter {
    std::string text;
    long long value = 0;
};

// The counter in an open counter file; nothing when the file cannot be read, or holds no value
// under the counter's key, or one that is empty or not a plain number.
std::optional<StoredCounter> readCounter(HANDLE file) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size) || size.QuadPart > kCounterFileLimit) return std::nullopt;
    StoredCounter stored;
    stored.text.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!stored.text.empty() &&
        (!ReadFile(file, stored.text.data(), static_cast<DWORD>(size.QuadPart), &read, nullptr) ||
         read != size.QuadPart))
        return std::nullopt;
    // A file without the key, or with an empty value, reads as no counter: only a missing file
    // starts the count.
    const std::optional<long long> counter = parseJobCounter(counterValueIn(stored.text));
    if (!counter) return std::nullopt;
    stored.value = *counter;
    return stored;
}

// Replaces the whole content of an open file and sees it on disk: a number is issued only once a
// power cut can no longer take the counter back.
bool writeWhole(HANDLE file, const std::string& text) {
    DWORD written = 0;
    return SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) &&
           WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size() && SetEndOfFile(file) && FlushFileBuffers(file);
}

// The first number of a machine: the counter file is made, holding it. A file that could not be
// written whole is taken away again, so that the machine still has no counter file rather than
// one without a number.
std::optional<std::string> startCounter() {
    const std::optional<std::string> number = jobNumberAfter(kFirstJobCounter);
    KernelHandle file = openCounterFile(CREATE_NEW);
    if (!number || !file) return std::nullopt;
    if (writeWhole(file.get(), withCounterValue("", *number)) && file.reset()) return number;
    file.reset();
    DeleteFileA(kCounterFile);
    return std::nullopt;
}

}  // namespace

std::optional<long long> readJobCounter() {
    const CounterTurn turn;
    if (!turn.held()) return std::nullopt;
    const KernelHandle file = openCounterFile(OPEN_EXISTING);
    if (!file) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return kFirstJobCounter;
        return std::nullopt;
    }
    const std::optional<StoredCounter> stored = readCounter(file.get());
    if (!stored) return std::nullopt;
    return stored->value;
}

std::optional<std::string> nextJobNumber() {
    // Read, increment and write-back are one step: one turn, one open of the file.
    const CounterTurn turn;
    if (!turn.held()) return std::nullopt;
    KernelHandle file = openCounterFile(OPEN_EXISTING);
    if (!file) {
        // Only a machine without a counter file starts counting; a file that is there but cannot
        // be opened (held by another program, no access) issues nothing.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return startCounter();
        return std::nullopt;
    }
    const std::optional<StoredCounter> stored = readCounter(file.get());
    if (!stored) return std::nullopt;
    const std::optional<std::string> number = jobNumberAfter(stored->value);
    if (!number) return std::nullopt;
    if (!writeWhole(file.get(), withCounterValue(stored->text, *number)) || !file.reset())
        return std::nullopt;
    return number;
}

}  // namespace tarnis
