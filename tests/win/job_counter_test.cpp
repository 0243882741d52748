// The job counter under faults and concurrency: two processes pressing "Q" at once, a counter
// file held by another program, and counter files that hold no usable number.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

#include "commands.h"
#include "counter_file.h"
#include "hosted_export.h"
#include "kernel_handle.h"

namespace {

using tarnis::KernelHandle;
using tarnis_test::fileExists;
using tarnis_test::readFile;
using tarnis_test::writeFile;

const std::string kCounterFile = tarnis::kCounterFile;

std::string counterText(const std::string& value) {
    return "[TARNISAIOP]\r\nQRCODE=" + value + "\r\n";
}

// The value under the counter key, read from the file's bytes as the profile functions write
// them; "<none>" when the file does not hold that layout.
std::string storedValue() {
    const std::string text = readFile(kCounterFile);
    const std::string head = "[TARNISAIOP]\r\nQRCODE=";
    if (text.rfind(head, 0) != 0 || text.size() < head.size() + 2 ||
        text.compare(text.size() - 2, 2, "\r\n") != 0)
        return "<none>";
    return text.substr(head.size(), text.size() - head.size() - 2);
}

// Every test starts on a machine without a counter file.
class PluginJobCounter : public tarnis_test::HostedExport {
protected:
    void SetUp() override {
        HostedExport::SetUp();
        removeCounterFile();
    }
    void TearDown() override {
        removeCounterFile();
        HostedExport::TearDown();
    }
    static void removeCounterFile() {
        SetFileAttributesA(kCounterFile.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(kCounterFile.c_str());
    }
    bool hasQrLayer() {
        for (const auto& each : document().layers)
            if (each.title.rfind(tarnis_test::kQrPrefix, 0) == 0) return true;
        return false;
    }
};

// --- What the file holds ------------------------------------------------------------------------

struct CounterCase {
    const char* name;
    bool fileExists;
    std::string before;  // the counter file's bytes (none when !fileExists)
    const char* issued;  // the number issued, or null for none
    std::string after;   // the file's bytes afterwards
};

const CounterCase kCounterCases[] = {
    {"no file: a fresh machine", false, "", "50000001", counterText("50000001")},
    {"the plain layout", true, counterText("50000100"), "50000101", counterText("50000101")},
    {"an empty value", true, counterText(""), nullptr, counterText("")},
    {"blanks for a value", true, counterText("  "), nullptr, counterText("  ")},
    {"an empty file", true, "", nullptr, ""},
    {"a section without the key", true, "[TARNISAIOP]\r\n", nullptr, "[TARNISAIOP]\r\n"},
    {"the key in another section", true, "[OTHER]\r\nQRCODE=50000100\r\n", nullptr,
     "[OTHER]\r\nQRCODE=50000100\r\n"},
    {"names in another case, blanks around", true, "[ tarnisaiop ]\r\n qrcode = 50000100 \r\n",
     "50000101", "[ tarnisaiop ]\r\nQRCODE=50000101\r\n"},
    {"other entries kept, one more digit", true,
     "[A]\r\nx=1\r\n[TARNISAIOP]\r\nQRCODE=99999999\r\n[B]\r\nQRCODE=7\r\n", "100000000",
     "[A]\r\nx=1\r\n[TARNISAIOP]\r\nQRCODE=100000000\r\n[B]\r\nQRCODE=7\r\n"},
};

TEST_F(PluginJobCounter, IssuesFromAUsableValueOrAMissingFileAndFromNothingElse) {
    for (const CounterCase& c : kCounterCases) {
        SCOPED_TRACE(c.name);
        removeCounterFile();
        if (c.fileExists) writeFile(kCounterFile, c.before);

        const std::optional<std::string> issued = tarnis::nextJobNumber();
        if (c.issued != nullptr) {
            EXPECT_EQ(issued.value_or("<none>"), c.issued);
        } else {
            EXPECT_FALSE(issued.has_value()) << *issued;
        }
        EXPECT_EQ(readFile(kCounterFile), c.after);
    }
}

TEST_F(PluginJobCounter, AnEmptyValueDrawsNoQrCode) {
    writeFile(kCounterFile, counterText(""));
    EXPECT_NE(tarnis::drawQrLabel(*settings), std::nullopt);
    EXPECT_FALSE(hasQrLayer());
    EXPECT_EQ(readFile(kCounterFile), counterText(""));
}

// --- Another program holds the file -------------------------------------------------------------

TEST_F(PluginJobCounter, AFileHeldWithoutSharingIsNotReadAsAFreshMachineAndIssuesNothing) {
    writeFile(kCounterFile, counterText("50000100"));
    {
        const KernelHandle held(CreateFileA(kCounterFile.c_str(), GENERIC_READ, 0, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        // The read itself refuses: the counter does not count as 50000000 for want of a file.
        EXPECT_FALSE(tarnis::readJobCounter().has_value());
        EXPECT_FALSE(tarnis::nextJobNumber().has_value());
        EXPECT_NE(tarnis::drawQrLabel(*settings), std::nullopt);
        EXPECT_FALSE(hasQrLayer());
    }
    EXPECT_EQ(readFile(kCounterFile), counterText("50000100"));

    // Once the file is free again, counting goes on where it stood.
    EXPECT_EQ(tarnis::readJobCounter(), 50000100);
    EXPECT_EQ(tarnis::nextJobNumber(), "50000101");
}

TEST_F(PluginJobCounter, OnlyAMissingFileReadsAsAFreshMachine) {
    EXPECT_EQ(tarnis::readJobCounter(), 50000000);
    EXPECT_FALSE(fileExists(kCounterFile));
    writeFile(kCounterFile, counterText("50000100"));
    EXPECT_EQ(tarnis::readJobCounter(), 50000100);
    writeFile(kCounterFile, counterText(""));
    EXPECT_FALSE(tarnis::readJobCounter().has_value());
}

// --- Two host processes -------------------------------------------------------------------------

// A child process of job_counter_presser, which waits for the start event and then presses.
class Presser {
public:
    Presser(const std::string& startEvent, const std::string& output, int presses) {
        char self[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string program = self;
        program = program.substr(0, program.find_last_of('\\') + 1) + "job_counter_presser.exe";
        std::string commandLine = "\"" + program + "\" " + std::to_string(presses) + " " +
                                  startEvent + " \"" + output + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        if (CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &started)) {
            process_ = KernelHandle(started.hProcess);
            CloseHandle(started.hThread);
        }
    }
    bool started() const { return static_cast<bool>(process_); }
    // The exit code, or -1 when it did not end in time.
    int finish() {
        DWORD code = 0;
        if (WaitForSingleObject(process_.get(), 120000) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process_.get(), &code))
            return -1;
        return static_cast<int>(code);
    }

private:
    KernelHandle process_;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

TEST_F(PluginJobCounter, TwoProcessesPressingAtOnceNeverIssueTheSameNumber) {
    constexpr int kPresses = 300;
    constexpr long long kStart = 50000100;
    writeFile(kCounterFile, counterText(std::to_string(kStart)));

    tarnis_test::TempFolder folder;
    const std::string startEvent = "TarnisCounterTest" + std::to_string(GetCurrentProcessId());
    const KernelHandle start(CreateEventA(nullptr, TRUE, FALSE, startEvent.c_str()));
    ASSERT_TRUE(start);
    const std::string outputs[] = {folder.file("first.txt"), folder.file("second.txt")};
    Presser first(startEvent, outputs[0], kPresses);
    Presser second(startEvent, outputs[1], kPresses);
    ASSERT_TRUE(first.started() && second.started());
    SetEvent(start.get());
    ASSERT_EQ(first.finish(), 0);
    ASSERT_EQ(second.finish(), 0);

    std::set<long long> issued;
    std::vector<long long> twice;
    std::vector<long long> perProcess[2];
    for (int p = 0; p < 2; ++p) {
        const std::vector<std::string> pressed = lines(readFile(outputs[p]));
        ASSERT_EQ(pressed.size(), static_cast<size_t>(kPresses)) << "process " << p;
        for (const std::string& number : pressed) {
            if (number == "-") continue;
            const long long value = std::stoll(number);
            if (!issued.insert(value).second) twice.push_back(value);
            perProcess[p].push_back(value);
        }
    }
    if (twice.size() > 10) twice.resize(10);
    EXPECT_TRUE(twice.empty()) << "issued twice, among others: " << ::testing::PrintToString(twice);
    // Both processes got numbers, each press one, and they took turns rather than one after
    // the other.
    EXPECT_EQ(issued.size(), 2u * kPresses);
    ASSERT_FALSE(perProcess[0].empty() || perProcess[1].empty());
    EXPECT_TRUE(perProcess[0].front() < perProcess[1].back() &&
                perProcess[1].front() < perProcess[0].back())
        << "the two processes did not press at the same time";

    // The counter stands at the start plus the numbers issued, which are exactly those after it.
    EXPECT_EQ(storedValue(), std::to_string(kStart + static_cast<long long>(issued.size())));
    if (!issued.empty()) {
        EXPECT_EQ(*issued.begin(), kStart + 1);
        EXPECT_EQ(*issued.rbegin(), kStart + static_cast<long long>(issued.size()));
    }
}

}  // namespace
