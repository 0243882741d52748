// The leak checker of the sanitized build, with the program's suppressions: what the libraries
// keep of a document (entities declared in it, caches) is no failure of a finished run, and a
// leak of the program's own memory still is one.
#include <gtest/gtest.h>

#include <cstring>

#include "program_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNIS_LEAK_CHECKED 1
#include <sanitizer/lsan_interface.h>
#endif
#endif

namespace tarnis {
namespace {

using test::layer;
using test::svgDocument;
using test::TemporaryFolder;

#ifdef TARNIS_LEAK_CHECKED

// Runs `body` in a child process and then the leak checker there: true when it found leaks.
bool leaksIn(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(__lsan_do_recoverable_leak_check() != 0 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
}

// Memory of the program's own that nothing points to any more.
[[gnu::noinline]] void leakOurOwn() {
    char* volatile lost = new char[4096];
    std::memset(lost, 1, 4096);
    lost = nullptr;
}

TEST(LeakCheck, TheLibrariesEntitiesAreNoLeakOfOurs) {
    TemporaryFolder folder;
    const std::string sheet = folder / "sheet.svg";
    test::writeAll(
        sheet, "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY shop \"Shop\">\n]>\n" +
                   svgDocument(layer("Art", "<text x=\"10\" y=\"50\">&shop;</text>") +
                                   layer(layer_title::cut, R"svg(<path d="M 20 20 L 80 20"/>)svg"),
                               test::kRoomyPointPage));
    ::mkdir((folder / "out").c_str(), 0755);
    int status = -1;
    EXPECT_FALSE(leaksIn([&] {
        std::ostringstream out, err;
        status = cli::runCommandLine(
            {"run", sheet, "--out", folder / "out", "--counter", folder / "c.ini"}, out, err);
        if (status != 0) ::_exit(2);
    }));
    EXPECT_TRUE(test::exists(folder / "out/50000001.plt"));
}

TEST(LeakCheck, ALeakOfOursIsStillFound) {
    EXPECT_TRUE(leaksIn([] { leakOurOwn(); }));
}

#else

TEST(LeakCheck, NeedsTheSanitizedBuild) {
    GTEST_SKIP() << "built without the leak checker";
}

#endif

}  // namespace
}  // namespace tarnis
