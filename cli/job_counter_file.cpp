#include "job_counter_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "files.h"
#include "job_counter.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// The most a counter file may hold: a settings file of a few lines.
constexpr std::size_t kMaxCounterBytes = std::size_t{1} << 20;

// The mode and group of a lock file, so that every account that may write the counter may also
// take its lock: read and write for each class (group, others) the counter grants writing to. A
// counter yet to be made will have the mode of a new file, and so has its lock.
struct LockSharing {
    mode_t mode;
    std::optional<gid_t> group;
};

LockSharing lockSharingFor(const std::string& counter) {
    struct stat info {};
    if (::stat(counter.c_str(), &info) != 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return {static_cast<mode_t>(0666 & ~mask), std::nullopt};
    }
    mode_t mode = 0600;
    if (info.st_mode & S_IWGRP) mode |= 0060;
    if (info.st_mode & S_IWOTH) mode |= 0006;
    return {mode, info.st_gid};
}

int openLockFile(const std::string& path, const LockSharing& sharing) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    const int created = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0600);
    if (created >= 0) {
        if (sharing.group) (void)::fchown(created, static_cast<uid_t>(-1), *sharing.group);
        ::fchmod(created, sharing.mode);
        return created;
    }
    if (errno != EEXIST) return -1;
    const int existing = ::open(path.c_str(), O_RDWR | kFlags);
    if (existing >= 0 || errno != EACCES) return existing;
    // Made by another account that grants reading only: a lock needs no more than that.
    return ::open(path.c_str(), O_RDONLY | kFlags);
}

// "<counter>.lock" beside the counter; for a name so long that this would pass the 255 bytes a
// folder allows, the name cut short and told apart from others cut alike by a hash of the whole.
std::string lockFileFor(const std::string& counter) {
    constexpr std::size_t kMaxName = 255;
    constexpr std::string_view kExtension = ".lock";
    const std::string name = fileNameOf(counter);
    if (name.size() + kExtension.size() <= kMaxName) return counter + std::string(kExtension);
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return folderOf(counter) + "/" + name.substr(0, 200) + "." + hex + std::string(kExtension);
}

// An exclusive lock on a lock file, released (with the file closed) when it goes out of scope.
class FileLock {
public:
    FileLock(const std::string& path, const LockSharing& sharing)
        : fd_(openLockFile(path, sharing)) {
        if (fd_ < 0)
            throw UserError("cannot lock the job counter (" + path + "): " + std::strerror(errno) +
                            ": no job number issued");
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd_);
            throw UserError("cannot lock the job counter: " + path +
                            " is not a regular file: no job number issued");
        }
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
    // Every name of the counter (links included) locks and writes the one file they lead to; one
    // that cannot be written is refused here, before a number exists.
    try {
        requireWritableDestination(counterFile);
    } catch (const UserError& error) {
        throw UserError(std::string(error.what()) + ": no job number issued");
    }
    const std::string counter = resolvedPath(counterFile);
    const FileLock lock(lockFileFor(counter), lockSharingFor(counter));
    // Only a counter file that does not exist starts the count; one without a value does not.
    struct stat info {};
    const bool exists = ::stat(counter.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        throw UserError("cannot read " + counterFile + ": " + std::strerror(errno));
    const std::string text = exists ? readFile(counter, false, kMaxCounterBytes) : std::string();
    const std::string stored = exists ? counterValueIn(text) : std::to_string(kFirstJobCounter);
    const std::optional<long long> value = parseJobCounter(stored);
    if (!value)
        throw UserError("the job counter in " + counterFile + " reads \"" + stored +
                        "\", which is not a number: no job number issued (fix the QRCODE line "
                        "under [TARNISAIOP])");
    const std::optional<std::string> number = jobNumberAfter(value);
    if (!number)
        throw UserError("the job counter in " + counterFile + " is at " + stored +
                        ", past the last 9-digit job number: no job number issued");
    try {
        writeFileAtomically(counter, withCounterValue(text, *number));
    } catch (const UserError& error) {
        throw UserError(std::string(error.what()) + ": no job number issued");
    }
    return *number;
}

}  // namespace tarnis::cli
