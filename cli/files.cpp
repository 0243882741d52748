#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>

#include "interruption.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// More links than this on the way to a file is a loop (the kernel's own limit is 40).
constexpr int kMaxLinks = 40;

// A file descriptor, closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the result (a delayed write error shows here).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string why() {
    return std::strerror(errno);
}

std::string join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// What a file that is not a regular file is, for messages.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string megabytes(std::size_t bytes) {
    return std::to_string((bytes + (std::size_t{1} << 20) - 1) >> 20) + " MB";
}

[[noreturn]] void refuseTooLarge(const std::string& path, std::size_t maxBytes) {
    throw UserError("cannot read " + path + ": it is larger than " + megabytes(maxBytes) +
                    ", the most a file given to this program may hold");
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string linkTarget(const std::string& link) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
        if (length < 0) throw UserError("cannot follow the link " + link + ": " + why());
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// A file nobody may write (no write bit at all) is read-only even for the superuser, who could
// otherwise replace it; anyone else goes by the permission the system grants.
bool readOnly(const std::string& path, const struct stat& info) {
    return (info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

// A replaced file keeps its owner, group and mode; a new one gets the mode a new file normally
// has (mkstemp makes it private). The owner can only be given away by the superuser, and a group
// only by a member of it: otherwise the writer's own stay, the mode still kept.
void giveAttributes(int fd, const struct stat* replaced) {
    if (replaced == nullptr) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        return;
    }
    if (::geteuid() == 0)
        (void)::fchown(fd, replaced->st_uid, replaced->st_gid);
    else if (replaced->st_gid != ::getegid())
        (void)::fchown(fd, static_cast<uid_t>(-1), replaced->st_gid);
    ::fchmod(fd, replaced->st_mode & 07777);
}

// Makes a rename in `folder` durable; a folder that cannot be opened keeps it only in memory.
void syncFolder(const std::string& folder) {
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

bool pathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stemOf(const std::string& path) {
    std::string name = fileNameOf(path);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::string readFile(const std::string& path, bool missingOk, std::size_t maxBytes) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        if (missingOk && errno == ENOENT) return "";
        throw UserError("cannot read " + path + ": " + why());
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw UserError("cannot read " + path + ": " + why());
    if (!S_ISREG(info.st_mode))
        throw UserError("cannot read " + path + ": it is " + kindOf(info.st_mode) +
                        ", and only regular files are read");
    if (static_cast<std::size_t>(info.st_size) > maxBytes) refuseTooLarge(path, maxBytes);

    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw UserError("cannot read " + path + ": " + why());
        if (got == 0) return text;
        // A file that grows while it is read is held to the same limit.
        if (text.size() + static_cast<std::size_t>(got) > maxBytes) refuseTooLarge(path, maxBytes);
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

void requireOutputFolder(const std::string& path) {
    const std::string folder = folderOf(path);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw UserError("the folder " + folder + " does not exist (for " + path + ")");
    if (path.empty() || path.back() == '/') throw UserError(path + " names a folder, not a file");
}

void requireWritableFolder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw UserError("the folder " + folder + " does not exist");
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        throw UserError("cannot write into the folder " + folder + ": " + why());
}

void requireFolderOrNewName(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return;
    const std::string what = S_ISREG(info.st_mode) ? "a file" : kindOf(info.st_mode);
    throw UserError(folder + " is " + what +
                    ", not a folder: nothing written (--out names the folder for the outputs, "
                    "made when missing)");
}

OutputFolder::OutputFolder(const std::string& folder) {
    requireFolderOrNewName(folder);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        std::string name = folder;
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        const std::string parent = folderOf(name);
        if (::stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            throw UserError("the folder " + parent + " does not exist (for " + folder + ")");
        if (!makeNotedFolder(folder))
            throw UserError("cannot make the folder " + folder + ": " + why());
        made_ = folder;
    }
    try {
        requireWritableFolder(folder);
    } catch (const UserError&) {
        if (!made_.empty()) ::rmdir(made_.c_str());
        throw;
    }
}

OutputFolder::~OutputFolder() {
    if (!made_.empty()) ::rmdir(made_.c_str());
}

std::string resolvedPath(const std::string& path) {
    std::string current = path;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        if (links == kMaxLinks)
            throw UserError(path + ": too many symbolic links on the way (they go round)");
        const std::string target = linkTarget(current);
        current = !target.empty() && target[0] == '/' ? target : join(folderOf(current), target);
    }
    std::string name = fileNameOf(current);
    std::string folder = folderOf(current);
    if (name.empty() || name == "." || name == "..") {
        // A folder itself: its canonical name, and whoever asked sees it is no file.
        folder = current;
        name.clear();
    }
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                           &std::free);
    if (!real) throw UserError("the folder " + folder + " does not exist (for " + path + ")");
    return name.empty() ? std::string(real.get()) : join(real.get(), name);
}

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

void requireWritableDestination(const std::string& path) {
    requireOutputFolder(path);
    const std::string target = resolvedPath(path);
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            throw UserError(path + " is " + kindOf(info.st_mode) +
                            ": only a regular file or a new name is written");
        if (readOnly(target, info)) throw UserError(path + " is read-only");
    } else if (errno != ENOENT) {
        throw UserError("cannot write " + path + ": " + why());
    }
    requireWritableFolder(folderOf(target));
}

namespace {

constexpr std::string_view kTemporaryPrefix = ".tarnis-";
constexpr std::size_t kTemporaryLetters = 6;  // mkstemp's XXXXXX

// ".tarnis-" and six letters or digits, and ".old" for a backup link: this program's own.
bool isTemporaryName(std::string_view name) {
    if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return false;
    name.remove_prefix(kTemporaryPrefix.size());
    if (name.size() < kTemporaryLetters) return false;
    for (const char c : name.substr(0, kTemporaryLetters))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    name.remove_prefix(kTemporaryLetters);
    return name.empty() || name == ".old";
}

bool olderThan(const struct timespec& time, int ageSeconds) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long ageNs = (static_cast<long long>(now.tv_sec) - time.tv_sec) * 1000000000LL +
                            (now.tv_nsec - time.tv_nsec);
    return ageNs > static_cast<long long>(ageSeconds) * 1000000000LL;
}

// mkstemp, with the file noted at once: a signal finds every temporary there is.
int makeNotedTemporary(std::string& nameTemplate) {
    const UninterruptedSection section;
    const int fd = ::mkstemp(nameTemplate.data());
    if (fd >= 0) noteTemporary(nameTemplate);
    return fd;
}

// Sweeps each folder once per process: `run` stages four files in one.
void sweepOnce(const std::string& folder) {
    static std::set<std::string> swept;
    if (swept.insert(folder).second) removeStaleTemporaries(folder, kStaleTemporaryAgeSeconds);
}

}  // namespace

std::size_t removeStaleTemporaries(const std::string& folder, int ageSeconds) {
    const std::unique_ptr<DIR, decltype(&::closedir)> listing(::opendir(folder.c_str()),
                                                              &::closedir);
    if (!listing) return 0;
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(listing.get())) {
        if (!isTemporaryName(entry->d_name)) continue;
        const std::string path = join(folder, entry->d_name);
        // Opened without following a link and without waiting on a FIFO: only a regular file of
        // that name is ever taken. One that cannot be opened cannot be told dead, and stays.
        const Descriptor fd(
            ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat info {};
        if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // A live process holds its lock; with the lock held here, none can take it up meanwhile.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (!olderThan(info.st_ctim, ageSeconds)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

StagedFile::StagedFile(const std::string& destination, std::string_view bytes)
    : destination_(destination) {
    requireWritableDestination(destination);
    target_ = resolvedPath(destination);
    sweepOnce(folderOf(target_));
    struct stat replaced {};
    const bool replacing = ::lstat(target_.c_str(), &replaced) == 0;
    // A short name of its own, whatever the length of the destination's (255 bytes at most).
    std::string name = join(folderOf(target_), std::string(kTemporaryPrefix) + "XXXXXX");
    Descriptor fd(makeNotedTemporary(name));
    if (fd.get() < 0) throw UserError("cannot write into " + folderOf(target_) + ": " + why());
    temporary_ = name;
    // Locked at once and until it is moved or removed, so that no other run takes it for one a
    // killed process left (the lock lives on in the copy of the descriptor).
    if (::flock(fd.get(), LOCK_EX) == 0) lock_ = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
    giveAttributes(fd.get(), replacing ? &replaced : nullptr);
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || !fd.close()) {
        const std::string reason = why();
        removeTemporary();
        unlock();
        throw UserError("cannot write " + destination + ": " + reason);
    }
}

StagedFile::~StagedFile() {
    removeTemporary();
    unlock();
}

void StagedFile::removeTemporary() {
    if (temporary_.empty()) return;
    const UninterruptedSection section;
    ::unlink(temporary_.c_str());
    forgetTemporary(temporary_);
    temporary_.clear();
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : destination_(std::move(other.destination_)),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      lock_(other.lock_) {
    other.temporary_.clear();
    other.lock_ = -1;
}

void StagedFile::unlock() {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
}

void StagedFile::commit() {
    const UninterruptedSection section;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw UserError("cannot write " + destination_ + ": " + why());
    forgetTemporary(temporary_);
    temporary_.clear();
    unlock();
    syncFolder(folderOf(target_));
}

void commitAll(std::vector<StagedFile>& files) {
    struct Moved {
        std::string target;
        bool replaced = false;
        std::string backup;  // a hard link to the file it replaced, where the system makes one
    };
    // All of them or none, whatever signal comes meanwhile.
    const UninterruptedSection section;
    std::vector<Moved> moved;
    try {
        for (StagedFile& file : files) {
            Moved move{file.target_, ::access(file.target_.c_str(), F_OK) == 0, {}};
            if (move.replaced) {
                move.backup = file.temporary_ + ".old";
                if (::link(file.target_.c_str(), move.backup.c_str()) != 0) move.backup.clear();
            }
            try {
                file.commit();
            } catch (const UserError&) {
                if (!move.backup.empty()) ::unlink(move.backup.c_str());
                throw;
            }
            moved.push_back(std::move(move));
        }
    } catch (const UserError&) {
        for (auto undo = moved.rbegin(); undo != moved.rend(); ++undo) {
            if (!undo->backup.empty())
                ::rename(undo->backup.c_str(), undo->target.c_str());
            else if (!undo->replaced)
                ::unlink(undo->target.c_str());
        }
        throw;
    }
    for (const Moved& move : moved)
        if (!move.backup.empty()) ::unlink(move.backup.c_str());
}

void writeFileAtomically(const std::string& path, std::string_view bytes) {
    StagedFile file(path, bytes);
    file.commit();
}

}  // namespace tarnis::cli
