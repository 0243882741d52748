/*
 * Builds the path of a year's plug-in, loads it into a new simulated host, and checks that host's
 * suite counters after a run; starting and shutting down are left to the tests.
 */
#include "plugin_under_test.h"

namespace tarnis_test {

std::string pluginPath(int year) {
    // The build tree is a Unix path; Wine maps the Unix root to drive Z:.
    std::string path = std::string("Z:") + TARNIS_PLUGIN_DIR + "/" + std::to_string(year) +
                       "/MyPlugin.aip";
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::unique_ptr<hostsim::Host> loadedHost(int hostYear, int pluginYear) {
    auto host = std::make_unique<hostsim::Host>(hostYear);
    std::string why;
    // A failed load is recorded as a test failure, but the host is returned all the same.
    EXPECT_TRUE(host->load(pluginPath(pluginYear), &why)) << why;
    return host;
}

::testing::AssertionResult eachSuiteHeldOnce(const hostsim::Host& host) {
    const auto& suites = host.counters().suites;
    // The count catches suites that were never acquired, which have no entry for the loop to find.
    if (suites.size() != 7 + 112)
        return ::testing::AssertionFailure() << suites.size() << " suites used, expected 119";
    for (const auto& [name, use] : suites)
        if (use.acquires != 1 || use.releases != 1)
            return ::testing::AssertionFailure() << name << " acquired " << use.acquires
                                                 << " times, released " << use.releases;
    return ::testing::AssertionSuccess();
}

}  // namespace tarnis_test
