// Helpers for the simulator's tests: suites acquired the way a plug-in acquires them, and the
// files beside the test program.
#ifndef TARNIS_HOSTSIM_TEST_SUPPORT_H
#define TARNIS_HOSTSIM_TEST_SUPPORT_H

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "host.h"
#include "suite_catalogue.h"

namespace hostsim::testing {

// Acquires suites through the host's basic suite at the versions of the host's release, and gives
// them all back when it goes.
class SuiteSet {
public:
    explicit SuiteSet(Host& host) : host_(host) {}
    ~SuiteSet() { releaseAll(); }

    void releaseAll() {
        for (const SuiteVersion& suite : acquired_) {
            host_.basicSuite()->ReleaseSuite(suite.name.c_str(), suite.version);
        }
        acquired_.clear();
    }
    SuiteSet(const SuiteSet&) = delete;
    SuiteSet& operator=(const SuiteSet&) = delete;

    template <typename Suite>
    const Suite* get(const char* name) {
        for (const SuiteVersion& suite : suitesOfRelease(host_.year())) {
            if (suite.name != name) continue;
            const void* table = nullptr;
            if (host_.basicSuite()->AcquireSuite(name, suite.version, &table) != kAINoErr) break;
            acquired_.push_back(suite);
            return static_cast<const Suite*>(table);
        }
        return nullptr;
    }

private:
    Host& host_;
    std::vector<SuiteVersion> acquired_;
};

// A host string made from 8-bit text through a Unicode String Suite (version 8 or 9: Initialize and
// Destroy sit at the same positions), given back when it goes.
template <typename StringSuite>
class HostString {
public:
    HostString(const StringSuite* suite, const std::string& text,
               int32_t encoding = kAIUTF8Encoding)
        : suite_(suite) {
        suite_->Initialize(&holder_, text.data(), static_cast<ptrdiff_t>(text.size()), encoding);
    }
    ~HostString() { suite_->Destroy(&holder_); }
    HostString(const HostString&) = delete;
    HostString& operator=(const HostString&) = delete;

    const AIUnicodeStringHolder* get() const { return &holder_; }

private:
    const StringSuite* suite_;
    AIUnicodeStringHolder holder_{};
};

// A file beside the test program.
inline std::string besideTests(const std::string& name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/") + 1) + name;
}

// A fresh folder for a test's files under the system's temporary folder.
inline std::string scratchFolder(const std::string& name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "hostsim-" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

}  // namespace hostsim::testing

#endif
