// Which suites each host release ships, at which version, and the function tables the host serves
// for them.
//
// Every position of every table is filled: the implemented ones with the suite files' functions,
// every other one with a stub of its own that counts a fault naming its suite and position.
#ifndef TARNIS_HOSTSIM_SUITE_CATALOGUE_H
#define TARNIS_HOSTSIM_SUITE_CATALOGUE_H

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai_host.h"
#include "host.h"

namespace hostsim {

using AnyProc = void (*)();  // a table entry of any signature

// The host releases the simulator knows.
constexpr int kFirstYear = 2017;
constexpr int kLastYear = 2021;

struct SuiteVersion {
    std::string name;
    int32_t version = 0;
};

// The suites of a release, in the order the plug-in acquires them.
std::vector<SuiteVersion> suitesOfRelease(int year);

// One served table and the label of each of its positions.
struct SuiteTable {
    SuiteVersion suite;
    std::vector<AnyProc> functions;
    size_t firstStub = 0;  // the stub number of position 0
};

// Builds tables: hands out stubs and lets a suite file overwrite the positions it implements.
class TableBuilder {
public:
    // A table laid out as the struct Table of ai_host.h; fill assigns the implemented members.
    template <typename Table, typename Fill>
    SuiteTable build(const SuiteVersion& suite, Fill fill) {
        static_assert(sizeof(Table) % sizeof(AnyProc) == 0, "a suite table holds pointers only");
        SuiteTable table = stubs(suite, sizeof(Table) / sizeof(AnyProc));
        Table typed;
        std::memcpy(&typed, table.functions.data(), sizeof typed);
        fill(typed);
        std::memcpy(table.functions.data(), &typed, sizeof typed);
        return table;
    }
    // A table of stubs only, for a suite that the plug-in acquires and never calls.
    SuiteTable stubs(const SuiteVersion& suite, size_t positions);

private:
    size_t nextStub_ = 0;
};

// The basic suite: acquiring and releasing the others through the live host's SuiteServer.
SPBasicSuite basicSuiteFunctions();

// Each suite family's tables, from its own file. Version selects the layout where it changes.
SuiteTable pluginsSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable notifierSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable accessSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable contextSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable unicodeStringSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable menuSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable panelSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable flyoutMenuSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable documentSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable layerSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable matchingArtSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable mdMemorySuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable artSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable pathSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable pathStyleSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable shapeConstructionSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable textFrameSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable textRangeSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable commandManagerSuiteTable(TableBuilder&, const SuiteVersion&);
SuiteTable actionManagerSuiteTable(TableBuilder&, const SuiteVersion&);

// The suites of one release, served through the basic suite, with their acquire counts.
class SuiteServer {
public:
    SuiteServer(int year, Counters& counters);

    // kSPSuiteNotFoundErr for a name the release does not ship, another version, or a suite made
    // to fail; counts an acquire otherwise.
    AIErr acquire(const char* name, int32_t version, const void** suite);
    AIErr release(const char* name, int32_t version);
    void failAcquire(const std::string& name) { failing_.insert(name); }

    int held(const std::string& name) const;  // acquires minus releases
    // Which suite and position a stub stands for: "AI Layer Suite v13 [20]".
    std::string stubLabel(size_t stub) const;

private:
    const SuiteTable* find(const std::string& name) const;

    Counters& counters_;
    std::vector<SuiteTable> tables_;
    std::set<std::string> failing_;
};

}  // namespace hostsim

#endif
