/*
 * Builds the function tables that one host release serves, and keeps count of their acquires and
 * releases. suitesOfRelease picks a version of each suite for the year, and the SuiteServer
 * constructor gives each suite either the table of its maker or one of stubs alone. One
 * TableBuilder numbers the stubs across these tables, which is how stubLabel finds the suite and
 * position from a number. The counts live in the caller's Counters, held by reference, so that
 * object must outlive the server.
 */
#include "suite_catalogue.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "ate_suites.h"
#include "host_state.h"

namespace hostsim {
namespace {

// A suite acquired but never called gets a table of this many stubs.
constexpr size_t kUncalledSuitePositions = 16;
// Enough stubs for every table of one release.
constexpr size_t kStubCount = 4096;

// A table entry is called with the suite's own arguments and nothing that says which entry it is.
// Each stub is therefore a function of its own, with its number fixed at compile time.
template <size_t Stub>
AIErr unimplementedStub() {
    return Host::State::current().unimplementedCall(Stub);
}

template <size_t... Stub>
std::array<AnyProc, sizeof...(Stub)> makeStubs(std::index_sequence<Stub...>) {
    // The pack expands in order, so element n is the stub that reports number n. TableBuilder and
    // stubLabel both rely on that.
    return {reinterpret_cast<AnyProc>(&unimplementedStub<Stub>)...};
}

const std::array<AnyProc, kStubCount>& allStubs() {
    static const auto stubs = makeStubs(std::make_index_sequence<kStubCount>());
    return stubs;
}

// A suite's versions in the releases 2017 to 2021.
struct ReleaseVersions {
    const char* name;
    // Indexed by year minus kFirstYear: the AI Document Suite row gives version 17 for 2020, at
    // index 3.
    std::array<int32_t, 5> versions;
};

// The seven suites of the framework, then the plug-in's own 25, in the order the plug-in acquires
// them; the text engine's 87 follow.
const ReleaseVersions kHostSuites[] = {
    {kSPAccessSuite, {3, 3, 3, 3, 3}},
    {kSPPluginsSuite, {6, 6, 6, 6, 6}},
    {kAINotifierSuite, {4, 4, 4, 4, 4}},
    {kAIContextSuite, {8, 9, 9, 10, 10}},
    {kAIUserSuite, {14, 15, 16, 17, 18}},
    {kAIFilePathSuite, {5, 6, 6, 6, 7}},
    {kAIFoldersSuite, {5, 5, 5, 5, 5}},
    {kSPBlocksSuite, {2, 2, 2, 2, 2}},
    {kAIUnicodeStringSuite, {8, 8, 8, 8, 9}},
    {kAIActionManagerSuite, {5, 5, 5, 5, 5}},
    {kAICommandManagerSuite, {5, 5, 5, 5, 5}},
    {kAIArraySuite, {6, 6, 6, 6, 6}},
    {kAIDocumentSuite, {16, 16, 16, 17, 19}},
    {kAIDocumentViewSuite, {13, 13, 14, 14, 14}},
    {kAILayerSuite, {13, 13, 13, 13, 13}},
    {kAILayerListSuite, {4, 4, 4, 4, 4}},
    {kAIPanelSuite, {3, 3, 4, 4, 4}},
    {kAIPanelFlyoutMenuSuite, {2, 2, 2, 2, 2}},
    {kAIMatchingArtSuite, {7, 7, 7, 7, 7}},
    {kAIMdMemorySuite, {3, 3, 3, 3, 3}},
    {kAIMenuSuite, {11, 11, 11, 11, 11}},
    {kAIPathSuite, {12, 12, 12, 12, 12}},
    {kAIPathStyleSuite, {13, 13, 14, 14, 14}},
    {kAIRealBezierSuite, {4, 4, 4, 4, 4}},
    {kAIShapeConstructionSuite, {8, 8, 8, 8, 8}},
    {kAITextFrameSuite, {4, 4, 4, 4, 4}},
    {kAIArtSuite, {19, 20, 20, 20, 21}},
    {kAIArtSetSuite, {9, 9, 9, 9, 9}},
    {kAIArtStyleSuite, {8, 8, 8, 8, 8}},
    {kAIArtStyleParserSuite, {8, 8, 9, 9, 9}},
    {kAIAnnotatorDrawerSuite, {5, 5, 6, 7, 7}},
    {kAIATETextUtilSuite, {4, 4, 4, 4, 4}},
};

// The text engine's suites that are not at version 1.
const ReleaseVersions kTextEngineExceptions[] = {
    {"ATE TextFrame Suite", {101, 101, 101, 101, 101}},
    {"ATE TextLine Suite", {2, 2, 2, 2, 2}},
    {"ATE DocumentTextResources Suite", {101, 101, 101, 101, 101}},
    {"ATE CharFeatures Suite", {101, 102, 102, 102, 102}},
    {"ATE CharInspector Suite", {101, 102, 102, 102, 102}},
    {"ATE Find Suite", {101, 101, 101, 101, 101}},
    {"ATE ParaFeatures Suite", {101, 101, 101, 101, 101}},
    {"ATE ParaInspector Suite", {101, 101, 101, 101, 101}},
    {"ATE Spell Suite", {101, 101, 101, 102, 102}},
};

// The release index is not checked here; suitesOfRelease has already refused years outside the
// table. "ATE Spell Suite" is 101 at index 2 and 102 at index 3, and a name not listed is 1
// throughout.
int32_t textEngineVersion(const std::string& name, size_t release) {
    for (const ReleaseVersions& exception : kTextEngineExceptions) {
        if (name == exception.name) return exception.versions[release];
    }
    return 1;
}

using TableMaker = SuiteTable (*)(TableBuilder&, const SuiteVersion&);

// The suites whose functions the plug-in calls; every other suite is served as stubs only.
const std::map<std::string, TableMaker>& implementedSuites() {
    // A suite whose maker is not entered here is served as stubs, even if its functions exist.
    static const std::map<std::string, TableMaker> makers = {
        {kSPPluginsSuite, pluginsSuiteTable},
        {kAINotifierSuite, notifierSuiteTable},
        {kSPAccessSuite, accessSuiteTable},
        {kAIContextSuite, contextSuiteTable},
        {kAIUnicodeStringSuite, unicodeStringSuiteTable},
        {kAIMenuSuite, menuSuiteTable},
        {kAIPanelSuite, panelSuiteTable},
        {kAIPanelFlyoutMenuSuite, flyoutMenuSuiteTable},
        {kAIDocumentSuite, documentSuiteTable},
        {kAILayerSuite, layerSuiteTable},
        {kAIMatchingArtSuite, matchingArtSuiteTable},
        {kAIMdMemorySuite, mdMemorySuiteTable},
        {kAIArtSuite, artSuiteTable},
        {kAIPathSuite, pathSuiteTable},
        {kAIPathStyleSuite, pathStyleSuiteTable},
        {kAIShapeConstructionSuite, shapeConstructionSuiteTable},
        {kAITextFrameSuite, textFrameSuiteTable},
        {kATETextRangeSuite, textRangeSuiteTable},
        {kAICommandManagerSuite, commandManagerSuiteTable},
        {kAIActionManagerSuite, actionManagerSuiteTable},
    };
    return makers;
}

}  // namespace

std::vector<SuiteVersion> suitesOfRelease(int year) {
    // This check also keeps the index below within the five versions of a row: 2017 gives 0 and
    // 2021 gives 4.
    if (year < kFirstYear || year > kLastYear) {
        throw std::invalid_argument("no host release " + std::to_string(year));
    }
    const auto release = static_cast<size_t>(year - kFirstYear);
    std::vector<SuiteVersion> suites;
    for (const ReleaseVersions& suite : kHostSuites) {
        suites.push_back({suite.name, suite.versions[release]});
    }
    for (const char* name : kATESuiteNames)
        suites.push_back({name, textEngineVersion(name, release)});
    return suites;
}

SuiteTable TableBuilder::stubs(const SuiteVersion& suite, size_t positions) {
    // Checked before anything changes. With 4090 stubs handed out, a request for 16 would need
    // 4106 and throws.
    if (nextStub_ + positions > kStubCount) throw std::length_error("not enough suite stubs");
    // The table records its first stub number before the counter moves on, so tables of one
    // builder have ranges that do not overlap.
    SuiteTable table{suite, {}, nextStub_};
    const auto first = allStubs().begin() + static_cast<std::ptrdiff_t>(nextStub_);
    table.functions.assign(first, first + static_cast<std::ptrdiff_t>(positions));
    nextStub_ += positions;
    return table;
}

SuiteServer::SuiteServer(int year, Counters& counters) : counters_(counters) {
    TableBuilder builder;
    for (const SuiteVersion& suite : suitesOfRelease(year)) {
        // find and end may be compared although they come from two calls, because
        // implementedSuites returns the same static map each time.
        auto maker = implementedSuites().find(suite.name);
        tables_.push_back(maker == implementedSuites().end()
                              ? builder.stubs(suite, kUncalledSuitePositions)
                              : maker->second(builder, suite));
    }
}

const SuiteTable* SuiteServer::find(const std::string& name) const {
    for (const SuiteTable& table : tables_) {
        if (table.suite.name == name) return &table;
    }
    return nullptr;
}

// The version must match exactly; a newer table does not stand in for an older one. On failure
// *suite is left as it was and no acquire is counted. On success it points into the table's own
// vector, so tables_ must not be changed while a plug-in holds suites.
AIErr SuiteServer::acquire(const char* name, int32_t version, const void** suite) {
    if (!name || !suite) return kAIBadParameterErr;
    const SuiteTable* table = find(name);
    if (!table || table->suite.version != version || failing_.count(name)) {
        return kSPSuiteNotFoundErr;
    }
    *suite = table->functions.data();
    ++counters_.suites[name].acquires;
    return kAINoErr;
}

// Failing suites are not looked at here, so one acquired before failAcquire can still be released.
AIErr SuiteServer::release(const char* name, int32_t version) {
    if (!name) return kAIBadParameterErr;
    const SuiteTable* table = find(name);
    if (!table || table->suite.version != version) {
        counters_.badCalls.push_back(std::string("ReleaseSuite of a suite not served: ") + name +
                                     " v" + std::to_string(version));
        return kSPSuiteNotFoundErr;
    }
    SuiteUse& use = counters_.suites[name];
    // Both counts only grow, and this check keeps releases from passing acquires. A suite that was
    // never acquired gets a fresh entry above, where 0 equals 0, and is refused here.
    if (use.releases == use.acquires) {
        counters_.badCalls.push_back(std::string("ReleaseSuite without an acquire: ") + name);
        return kAIBadParameterErr;
    }
    ++use.releases;
    return kAINoErr;
}

int SuiteServer::held(const std::string& name) const {
    // Looks the name up with find, since operator[] would add an entry for a suite that was merely
    // asked about.
    auto use = counters_.suites.find(name);
    return use == counters_.suites.end() ? 0 : use->second.acquires - use->second.releases;
}

std::string SuiteServer::stubLabel(size_t stub) const {
    for (const SuiteTable& table : tables_) {
        // Implemented positions use up a stub number too, so the distance from firstStub is the
        // position in the table. If a table of 16 starts at stub 32, it covers 32 to 47, and stub
        // 40 is its position [8].
        if (stub >= table.firstStub && stub < table.firstStub + table.functions.size()) {
            return table.suite.name + " v" + std::to_string(table.suite.version) + " [" +
                   std::to_string(stub - table.firstStub) + "]";
        }
    }
    return "stub " + std::to_string(stub);
}

}  // namespace hostsim
