// Reading and writing the program's files. Every output is written to a temporary file beside
// its destination and moved into place, so a reader never sees half a file and a failure leaves
// the old one. A destination reached through symbolic links is the file they lead to (the links
// stay links), and a file that is replaced keeps its mode, owner and group.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnis::cli {

// The most a sheet may hold: far beyond any sheet an editor saves (a path of a million commands
// is about 20 MB), small enough that reading and parsing it stays within a machine's memory.
inline constexpr std::size_t kMaxSheetBytes = std::size_t{64} << 20;

// The whole file, which must be a regular file of at most `maxBytes`; throws UserError otherwise
// (a folder, a device such as /dev/zero, a FIFO, a socket: refused at once, never read). With
// `missingOk`, a file that does not exist gives "".
std::string readFile(const std::string& path, bool missingOk = false,
                     std::size_t maxBytes = kMaxSheetBytes);

// Throws UserError unless the folder that `path` would be written into exists.
void requireOutputFolder(const std::string& path);

// Throws UserError unless `folder` is an existing folder this process may create files in.
void requireWritableFolder(const std::string& folder);

// The folder that --out names: an existing folder, or a name not taken yet (the verb makes it).
// Throws UserError, the one message every verb gives, for a path that is a file or anything else.
void requireFolderOrNewName(const std::string& folder);

// The folder that --out names, made when missing (its parent must exist) and removed again, while
// still empty, when the verb fails or is interrupted before it writes into it; an existing one
// stays as it is. Throws UserError when it is no folder, cannot be made, or cannot be written.
class OutputFolder {
public:
    explicit OutputFolder(const std::string& folder);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    // The outputs are in it: it stays.
    void keep() { made_.clear(); }

private:
    std::string made_;  // the folder, when this made it
};

// The file a path names once every symbolic link on the way is followed, as an absolute path with
// a canonical folder; the file itself need not exist. Throws UserError when the folder does not
// exist or the links go round in a loop.
std::string resolvedPath(const std::string& path);

// Which file a path names (device and inode, links followed); nothing when there is none.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};
std::optional<FileIdentity> identityOf(const std::string& path);

// Throws UserError, before anything is written, unless `path` may be written: its folder exists
// and it is a new name or an existing regular file that is not read-only.
void requireWritableDestination(const std::string& path);

// One output prepared under a temporary name beside its destination (written and flushed to the
// disk at construction), moved over the destination by commit(); removed when never committed.
class StagedFile {
public:
    StagedFile(const std::string& destination, std::string_view bytes);
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // The name as given, for messages.
    const std::string& destination() const { return destination_; }
    // Moves the file into place. Throws UserError (the destination as it was) on failure.
    void commit();

private:
    friend void commitAll(std::vector<StagedFile>& files);
    void unlock();
    void removeTemporary();
    std::string destination_;
    std::string target_;     // the destination with its links followed
    std::string temporary_;  // empty once moved into place
    int lock_ = -1;          // holds the temporary's lock until it is moved into place or removed
};

// The temporaries this program writes beside a destination are named ".tarnis-" and six letters
// or digits (a backup of a replaced file adds ".old"), and each is locked (flock) by its process
// for as long as it is needed. The ones a killed process left are removed: those in `folder` that
// no live process has locked and that are older than `age` (by their inode's change time, which
// making a backup link renews). Every staged file sweeps its folder once per process, with
// kStaleTemporaryAgeSeconds. Answers how many went.
inline constexpr int kStaleTemporaryAgeSeconds = 5 * 60;
std::size_t removeStaleTemporaries(const std::string& folder, int ageSeconds);

// Moves every staged file into place, or none: when one move fails, those already moved are
// taken back (a replaced file restored from a hard link kept beside it) and UserError is thrown.
void commitAll(std::vector<StagedFile>& files);

// Writes `bytes` to a temporary file in the destination's folder, flushes it to the disk and
// renames it over `path`. Throws UserError, leaving `path` untouched, on any failure.
void writeFileAtomically(const std::string& path, std::string_view bytes);

// Whether anything is at the path, a dangling symbolic link included.
bool pathExists(const std::string& path);

// The folder part of a path ("." for a bare name), the last part, and that without its extension.
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);
std::string stemOf(const std::string& path);

}  // namespace tarnis::cli
