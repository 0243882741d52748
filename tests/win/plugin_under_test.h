// Where the tests find the plug-in builds, and a host that has loaded one.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host.h"

namespace tarnis_test {

inline constexpr int kYears[] = {2017, 2018, 2019, 2020, 2021};

// The Windows path of the plug-in built for `year`.
std::string pluginPath(int year);

// A host of `hostYear` with the plug-in built for `pluginYear` loaded (not yet started).
std::unique_ptr<hostsim::Host> loadedHost(int hostYear, int pluginYear);
inline std::unique_ptr<hostsim::Host> loadedHost(int year) { return loadedHost(year, year); }

// Every suite acquired exactly once and released exactly once.
::testing::AssertionResult eachSuiteHeldOnce(const hostsim::Host& host);

}  // namespace tarnis_test
