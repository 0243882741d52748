#include "job_counter_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files.h"
#include "job_counter.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// An exclusive lock on a lock file, released (with the file closed) when it goes out of scope.
class FileLock {
public:
    explicit FileLock(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ < 0)
            throw UserError("cannot lock the job counter (" + path + "): " + std::strerror(errno));
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const std::string why = std::strerror(errno);
                ::close(fd_);
                throw UserError("cannot lock the job counter (" + path + "): " + why);
            }
        }
    }
    ~FileLock() { ::close(fd_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

void makeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw UserError("cannot make the folder " + part + ": " + std::strerror(errno));
        if (slash == std::string::npos) return;
    }
}

}  // namespace

std::string defaultCounterFile() {
    std::string folder;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        folder = std::string(state) + "/tarnis";
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.local/state/tarnis";
    } else {
        throw UserError(
            "no state folder for the job counter (neither XDG_STATE_HOME nor HOME is "
            "set): give one with --counter FILE");
    }
    makeFolders(folder);
    return folder + "/MyPlugin.ini";
}

std::string issueJobNumber(const std::string& counterFile) {
    requireOutputFolder(counterFile);
    const FileLock lock(counterFile + ".lock");
    // Only a counter file that does not exist starts the count; one without a value does not.
    struct stat info {};
    const bool exists = ::stat(counterFile.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        throw UserError("cannot read " + counterFile + ": " + std::strerror(errno));
    const std::string text = exists ? readFile(counterFile, false) : std::string();
    const std::string stored = exists ? counterValueIn(text) : std::to_string(kFirstJobCounter);
    const std::optional<long long> counter = parseJobCounter(stored);
    if (!counter)
        throw UserError("the job counter in " + counterFile + " reads \"" + stored +
                        "\", which is not a number: no job number issued (fix the QRCODE line "
                        "under [TARNISAIOP])");
    const std::optional<std::string> number = jobNumberAfter(counter);
    if (!number)
        throw UserError("the job counter in " + counterFile + " is at " + stored +
                        ", past the last 9-digit job number: no job number issued");
    writeFileAtomically(counterFile, withCounterValue(text, *number));
    return *number;
}

}  // namespace tarnis::cli
