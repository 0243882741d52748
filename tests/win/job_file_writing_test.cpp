// Writing the job file beside its final name: every legal name works, nothing is left behind when
// writing fails, and the text is on disk before it takes the name.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosted_export.h"
#include "job_file.h"
#include "kernel_handle.h"

namespace {

using tarnis::KernelHandle;
using tarnis_test::fileExists;
using tarnis_test::readFile;
using tarnis_test::TempFolder;

// The names in a folder, "." and ".." left out.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Each test gets a fresh fixture, and with it a folder and a document of its own: four marks at
// the corners of a 432 by 648 point rectangle, with a 72 point square to cut inside it. jobText
// builds the expected text from that same document.
class JobFileWriting : public tarnis_test::HostedExport {
protected:
    void SetUp() override {
        HostedExport::SetUp();
        document().layers.push_back(
            tarnis_test::markLayer({{72, -72}, {504, -72}, {72, -720}, {504, -720}}));
        document().layers.push_back(
            hostsim::makeLayer(tarnis_test::kCut, {tarnis_test::square(144, -144, 72)}));
    }
    std::string jobText() { return tarnis::buildJobText(*settings).str(); }
    void emptyFolder() {
        for (const std::string& name : filesIn(folder.path())) {
            // A name may belong to a file or a folder, so both calls are tried and the one that
            // does not fit simply fails. RemoveDirectoryA takes only empty folders.
            DeleteFileA(folder.file(name).c_str());
            RemoveDirectoryA(folder.file(name).c_str());
        }
    }
    TempFolder folder;
};

// --- Names ------------------------------------------------------------------------------------

TEST_F(JobFileWriting, EveryLegalNameIsWrittenUpToTheLongestPath) {
    // The longest path a Windows file name may have is 259 characters.
    const size_t room = 259 - folder.path().size() - 1;
    // One short name, then names that leave 7, 3 and 0 characters to spare, where writing through
    // a longer name beside the job would pass the limit. With a folder path of 40 characters room
    // is 218, and the names of 5, 211, 215 and 218 characters make paths of 46, 252, 256 and 259.
    const size_t nameLengths[] = {5, room - 7, room - 3, room};
    for (const size_t length : nameLengths) {
        const std::string path = folder.file(std::string(length - 4, 'j') + ".plt");
        SCOPED_TRACE("a path of " + std::to_string(path.size()) + " characters");
        ASSERT_TRUE(tarnis::writeJobFile(path, *settings));
        EXPECT_EQ(readFile(path), jobText());
        // The job must be the only entry, so a working file left beside it fails here; this is why
        // the folder is emptied after each length.
        EXPECT_EQ(filesIn(folder.path()),
                  std::vector<std::string>{path.substr(folder.path().size() + 1)});
        emptyFolder();
    }
}

// --- Failures ---------------------------------------------------------------------------------

TEST_F(JobFileWriting, NothingIsLeftBesideTheJobWhenWritingFails) {
    enum class Final { absent, folderInTheWay, heldOpen };
    struct Case {
        const char* what;
        std::function<std::optional<tarnis::JobText>()> makeText;
        Final final;
        bool throws;
    };
    // An empty text will do, because the cases that use it are meant to fail at the final name.
    const auto someText = [] { return std::optional<tarnis::JobText>(tarnis::JobText()); };
    const Case cases[] = {
        {"no job text", [] { return std::nullopt; }, Final::absent, false},
        {"making the text throws",
         []() -> std::optional<tarnis::JobText> { throw std::runtime_error("host call failed"); },
         Final::absent, true},
        {"a folder of the job's name", someText, Final::folderInTheWay, false},
        {"the old job held open by another program", someText, Final::heldOpen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyFolder();
        const std::string path = folder.file("job.plt");
        if (c.final == Final::folderInTheWay) CreateDirectoryA(path.c_str(), nullptr);
        if (c.final == Final::heldOpen) tarnis_test::writeFile(path, "earlier job");
        // Listed once the obstacle is in place, so that the folder or old job in the way is
        // expected and anything added or lost shows up.
        const std::vector<std::string> before = filesIn(folder.path());
        {
            // Sharing for reading alone keeps others from replacing or deleting the file while
            // this handle is open. It closes with the block, before the next case has to empty the
            // folder.
            const KernelHandle held(c.final != Final::heldOpen
                                        ? INVALID_HANDLE_VALUE
                                        : CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                      nullptr));
            if (c.throws) {
                EXPECT_THROW(tarnis::writeWholeFile(path, c.makeText), std::runtime_error);
            } else {
                EXPECT_FALSE(tarnis::writeWholeFile(path, c.makeText));
            }
        }
        EXPECT_EQ(filesIn(folder.path()), before);
        if (c.final == Final::heldOpen) {
            EXPECT_EQ(readFile(path), "earlier job");
        }
    }
}

// --- On disk before the move ------------------------------------------------------------------

// Points one kernel32 import of this program at another function for as long as it lives: the
// plug-in's code is linked into this program and calls through its import table.
class ImportHook {
public:
    // Offsets in the program's headers count from its load address, hence base + everywhere. Each
    // DLL has two parallel tables: one keeps the imported names, the other holds the addresses the
    // loader filled in. They are walked in step, so the slot at the index of the matching name is
    // the one calls go through.
    ImportHook(const char* function, void* replacement) {
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports =
            nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* dll =
                 reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             dll->Name != 0 && slot_ == nullptr; ++dll) {
            if (_stricmp(reinterpret_cast<const char*>(base + dll->Name), "kernel32.dll") != 0)
                continue;
            auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
            for (; names->u1.AddressOfData != 0; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                const auto* byName =
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                    slot_ = &slots->u1.Function;
                    break;
                }
            }
        }
        // When the program does not import the function, slot_ stays null, nothing is patched and
        // installed() returns false.
        if (slot_ != nullptr) {
            original_ = *slot_;
            point(reinterpret_cast<ULONG_PTR>(replacement));
        }
    }
    ~ImportHook() {
        if (slot_ != nullptr) point(original_);
    }
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

    bool installed() const { return slot_ != nullptr; }
    // A replacement has to call on through this address; calling the function by name would go
    // through the patched slot and land in the replacement again.
    template <typename Function>
    Function original() const {
        return reinterpret_cast<Function>(original_);
    }

private:
    void point(ULONG_PTR target) {
        // The page with the slot may be read-only, so it is made writable for the one assignment
        // and then gets its earlier protection back.
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
        *slot_ = target;
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    }

    ULONG_PTR* slot_ = nullptr;
    ULONG_PTR original_ = 0;
};

// What the file calls did, in order.
std::vector<std::string> events;
// The recorders must have the exact signature of the calls they replace, which leaves no parameter
// for a hook, so they find theirs here. Both pointers have to be set before the first hooked call.
ImportHook* flushHook = nullptr;
ImportHook* moveHook = nullptr;

BOOL WINAPI recordFlush(HANDLE file) {
    LARGE_INTEGER size = {};
    // The size at the moment of the flush shows whether the whole text had been written by then.
    GetFileSizeEx(file, &size);
    events.push_back("flush " + std::to_string(size.QuadPart) + " bytes");
    return flushHook->original<decltype(&FlushFileBuffers)>()(file);
}

BOOL WINAPI recordMove(LPCSTR from, LPCSTR to, DWORD flags) {
    // Only the part from the last backslash on is kept, so the event does not depend on where the
    // temporary folder lies; both paths need a folder part.
    events.push_back(std::string("move ") + std::strrchr(from, '\\') + " to " +
                     std::strrchr(to, '\\'));
    return moveHook->original<decltype(&MoveFileExA)>()(from, to, flags);
}

TEST_F(JobFileWriting, TheTextIsOnDiskBeforeItTakesTheJobsName) {
    const std::string path = folder.file("50000001.plt");
    const std::string text = jobText();
    ImportHook flush("FlushFileBuffers", reinterpret_cast<void*>(recordFlush));
    ImportHook move("MoveFileExA", reinterpret_cast<void*>(recordMove));
    ASSERT_TRUE(move.installed());
    ASSERT_TRUE(flush.installed()) << "nothing in this program ever flushes a file to disk";
    flushHook = &flush;
    moveHook = &move;
    events.clear();

    const bool written = tarnis::writeJobFile(path, *settings);
    // The slots stay patched until the hooks leave scope, but the recorders can no longer reach
    // the originals, so nothing below may flush or move a file.
    flushHook = moveHook = nullptr;
    ASSERT_TRUE(written);

    // Exactly one flush and one move, in that order: a flush after the move would swap the events,
    // and a second attempt would add to them.
    ASSERT_EQ(events.size(), 2u) << ::testing::PrintToString(events);
    EXPECT_EQ(events[0], "flush " + std::to_string(text.size()) + " bytes");
    // The file written and flushed was a short-named one beside the job, moved to its name.
    const std::string moved = events[1];
    EXPECT_EQ(moved.substr(moved.size() - std::strlen(" to \\50000001.plt")), " to \\50000001.plt")
        << moved;
    EXPECT_EQ(moved.substr(0, std::strlen("move \\~")), "move \\~") << moved;
    EXPECT_EQ(readFile(path), text);
}

}  // namespace
