#include "job_counter_file.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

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

// Given by the build (cli/CMakeLists.txt), which gives the package's postinst the same.
#if !defined(TARNIS_COUNTER_FOLDER) || !defined(TARNIS_COUNTER_GROUP)
#error "the build names the shared counter's folder and group"
#endif
const std::string kCounterGroup = TARNIS_COUNTER_GROUP;

std::string& sharedFolder() {
    static std::string folder = TARNIS_COUNTER_FOLDER;
    return folder;
}

std::string accountName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    return "uid " + std::to_string(::geteuid());
}

// A group's name, or its number when it has none.
std::string groupName(gid_t gid) {
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->gr_name;
    return std::to_string(gid);
}

// The value of an account's earlier counter; nothing when there is none or it cannot be read.
std::optional<long long> earlierValue(const std::string& path) {
    if (path.empty()) return std::nullopt;
    try {
        return parseJobCounter(counterValueIn(readFile(path, true, kMaxCounterBytes)));
    } catch (const UserError&) {
        return std::nullopt;
    }
}

// A counter just made, in a folder its group may write (the shared folder): the group may write
// it too, whatever this process's umask.
void shareWithFolderGroup(const std::string& counter) {
    struct stat folder {
    }, file{};
    if (::stat(folderOf(counter).c_str(), &folder) != 0 || (folder.st_mode & S_IWGRP) == 0 ||
        ::stat(counter.c_str(), &file) != 0 || file.st_gid != folder.st_gid)
        return;
    ::chmod(counter.c_str(), (file.st_mode & 07777) | S_IRGRP | S_IWGRP);
}

}  // namespace

std::string sharedCounterFolder() {
    return sharedFolder();
}

void useSharedCounterFolder(const std::string& folder) {
    sharedFolder() = folder;
}

std::string defaultCounterFile() {
    const std::string folder = sharedCounterFolder();
    const std::string counter = folder + "/MyPlugin.ini";
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw UserError("this machine has no shared job counter: the folder " + folder +
                        ", which the tarnis package makes, does not exist (a build from the "
                        "source tree?): install the package, make the folder (addgroup --system " +
                        kCounterGroup + "; install -d -m 2775 -g " + kCounterGroup + " " + folder +
                        "), or give --counter FILE: no job number issued");
    const bool folderWritable = ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    const bool counterWritable = ::faccessat(AT_FDCWD, counter.c_str(), F_OK, AT_EACCESS) != 0 ||
                                 ::faccessat(AT_FDCWD, counter.c_str(), W_OK, AT_EACCESS) == 0;
    if (folderWritable && !counterWritable)
        throw UserError("the machine's job counter " + counter +
                        " may not be written by this account (" + accountName() +
                        "), though its folder may: let the group write it (chmod g+w " + counter +
                        "), or give --counter FILE: no job number issued");
    if (!folderWritable || !counterWritable) {
        const std::string account = accountName();
        // A folder of the superuser's group was not made for sharing: it is given to the group.
        const std::string fix =
            info.st_gid == 0
                ? "give the folder to the group " + kCounterGroup + " (chgrp " + kCounterGroup +
                      " " + folder + "; chmod 2775 " + folder + ") and add the account to it"
                : "add the account to the group " + groupName(info.st_gid) + " (adduser " +
                      account + " " + groupName(info.st_gid) + ", then log in again)";
        throw UserError("this account (" + account + ") may not write the machine's job counter " +
                        counter + ": " + fix + ", or give --counter FILE: no job number issued");
    }
    return counter;
}

std::string earlierAccountCounter() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
        return std::string(state) + "/tarnis/MyPlugin.ini";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/state/tarnis/MyPlugin.ini";
    return {};
}

std::string issueJobNumber(const std::string& counterFile, const std::string& earlierCounter,
                           bool* continuedEarlier) {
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
    std::optional<long long> value = parseJobCounter(stored);
    if (continuedEarlier != nullptr) *continuedEarlier = false;
    if (const std::optional<long long> earlier = earlierValue(earlierCounter);
        value && earlier && *earlier > *value) {
        value = earlier;
        if (continuedEarlier != nullptr) *continuedEarlier = true;
    }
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
    // Still under the lock: no other process has tried to write it yet.
    if (!exists) shareWithFolderGroup(counter);
    return *number;
}

}  // namespace tarnis::cli
