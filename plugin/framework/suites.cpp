/*
 * Builds the list of suites for the release year, acquires them into gSuites and gives them back
 * when the last counted holder goes. Creating the first SuiteTableHolder walks the framework's
 * table and then the plug-in's own; later holders just raise gHolderCount. Release rebuilds the
 * same list from the same year, so the names and versions match what was acquired. gSuites.basic
 * must be set before the first holder is made, since acquiring and releasing both go through it
 * and neither table fills it.
 */
#include "suites.h"

#include <cstring>

namespace tarnis {

HostSuites gSuites;

namespace {

uint16_t gHolderCount = 0;

// A version that changes with the release year, 2017 to 2021.
struct ByYear {
    int32_t v2017, v2018, v2019, v2020, v2021;
    // A year outside 2017 to 2020 takes the last column: {5, 6, 6, 6, 7} gives 6 for 2019 and 7
    // for 2021.
    int32_t operator()(int year) const {
        switch (year) {
            case 2017: return v2017;
            case 2018: return v2018;
            case 2019: return v2019;
            case 2020: return v2020;
            default: return v2021;
        }
    }
};
constexpr ByYear always(int32_t v) { return {v, v, v, v, v}; }

// The text engine suites asked for at a version other than 1.
struct AteVersion {
    const char* name;
    ByYear version;
};
constexpr AteVersion kAteVersions[] = {
    {"ATE TextFrame Suite", always(101)},
    {"ATE TextLine Suite", always(2)},
    {"ATE DocumentTextResources Suite", always(101)},
    {"ATE CharFeatures Suite", {101, 102, 102, 102, 102}},
    {"ATE CharInspector Suite", {101, 102, 102, 102, 102}},
    {"ATE Find Suite", always(101)},
    {"ATE ParaFeatures Suite", always(101)},
    {"ATE ParaInspector Suite", always(101)},
    {"ATE Spell Suite", {101, 101, 101, 102, 102}},
};

// A text engine suite that kAteVersions does not list gets version 1. The spell suite gets 101 for
// 2019 and 102 for 2020.
int32_t ateVersion(const char* name, int year) {
    for (const auto& entry : kAteVersions)
        if (std::strcmp(entry.name, name) == 0) return entry.version(year);
    return 1;
}

// Lets a typed suite pointer stand in a SuiteRecord, whose target is a const void**, so that
// acquisition writes straight into the field of gSuites.
template <class Suite>
const void** slot(const Suite*& pointer) {
    return reinterpret_cast<const void**>(&pointer);
}

// The framework's records must come first: they have no end mark, while the plug-in's table closes
// with a null name that stops the walk. In the reverse order the walk would end before it reached
// the framework's suites.
const std::vector<SuiteRecord>& allRecords(std::vector<SuiteRecord>& storage, int year) {
    storage = frameworkSuiteTable(year);
    const auto own = pluginSuiteTable(year);
    storage.insert(storage.end(), own.begin(), own.end());
    return storage;
}

// Releases the suites of the records in [0, count), in table order, stopping at the first
// non-zero code.
void releaseRecords(const std::vector<SuiteRecord>& records, size_t count) {
    for (size_t i = 0; i < count && records[i].name != nullptr; ++i) {
        if (gSuites.basic->ReleaseSuite(records[i].name, records[i].version) != kAINoErr) break;
        *records[i].where = nullptr;
    }
}

// Acquires every suite of both tables in order. On failure gives back what it took.
AIErr acquireAll() {
    std::vector<SuiteRecord> records;
    allRecords(records, kHostReleaseYear);
    for (size_t i = 0; i < records.size() && records[i].name != nullptr; ++i) {
        const AIErr code =
            gSuites.basic->AcquireSuite(records[i].name, records[i].version, records[i].where);
        if (code != kAINoErr) {
            // Record i was refused, so the count i covers just the records before it: a refusal at
            // index 3 releases 0, 1 and 2.
            releaseRecords(records, i);
            return code;
        }
    }
    return kAINoErr;
}

void releaseAll() {
    std::vector<SuiteRecord> records;
    allRecords(records, kHostReleaseYear);
    releaseRecords(records, records.size());
}

}  // namespace

std::vector<SuiteRecord> frameworkSuiteTable(int year) {
    HostSuites& s = gSuites;
    return {
        {kSPAccessSuite, 3, slot(s.access)},
        {kSPPluginsSuite, 6, slot(s.plugins)},
        {kAINotifierSuite, 4, slot(s.notifier)},
        {kAIContextSuite, ByYear{8, 9, 9, 10, 10}(year), slot(s.context)},
        {kAIUserSuite, ByYear{14, 15, 16, 17, 18}(year), &s.user},
        {kAIFilePathSuite, ByYear{5, 6, 6, 6, 7}(year), &s.filePath},
        {kAIFoldersSuite, 5, &s.folders},
    };
}

std::vector<SuiteRecord> pluginSuiteTable(int year) {
    HostSuites& s = gSuites;
    std::vector<SuiteRecord> table = {
        {kSPBlocksSuite, 2, &s.blocks},
        {kAIUnicodeStringSuite, ByYear{8, 8, 8, 8, 9}(year), slot(s.unicodeString)},
        {kAIActionManagerSuite, 5, slot(s.actionManager)},
        {kAICommandManagerSuite, 5, slot(s.commandManager)},
        {kAIArraySuite, 6, &s.array},
        {kAIDocumentSuite, ByYear{16, 16, 16, 17, 19}(year), &s.document},
        {kAIDocumentViewSuite, ByYear{13, 13, 14, 14, 14}(year), &s.documentView},
        {kAILayerSuite, 13, slot(s.layer)},
        {kAILayerListSuite, 4, &s.layerList},
        {kAIPanelSuite, ByYear{3, 3, 4, 4, 4}(year), &s.panel},
        {kAIPanelFlyoutMenuSuite, 2, slot(s.flyoutMenu)},
        {kAIMatchingArtSuite, 7, slot(s.matchingArt)},
        {kAIMdMemorySuite, 3, slot(s.mdMemory)},
        {kAIMenuSuite, 11, slot(s.menu)},
        {kAIPathSuite, 12, slot(s.path)},
        {kAIPathStyleSuite, ByYear{13, 13, 14, 14, 14}(year), slot(s.pathStyle)},
        {kAIRealBezierSuite, 4, &s.realBezier},
        {kAIShapeConstructionSuite, 8, slot(s.shapeConstruction)},
        {kAITextFrameSuite, 4, slot(s.textFrame)},
        {kAIArtSuite, ByYear{19, 20, 20, 20, 21}(year), slot(s.art)},
        {kAIArtSetSuite, 9, &s.artSet},
        {kAIArtStyleSuite, 8, &s.artStyle},
        {kAIArtStyleParserSuite, ByYear{8, 8, 9, 9, 9}(year), &s.artStyleParser},
        {kAIAnnotatorDrawerSuite, ByYear{5, 5, 6, 7, 7}(year), &s.annotatorDrawer},
        {kAIATETextUtilSuite, 4, &s.ateTextUtil},
    };
    // The record for name i writes to s.ate[i], so the array keeps the order of kATESuiteNames,
    // which textRange() relies on.
    for (int i = 0; i < kATESuiteCount; ++i)
        table.push_back({kATESuiteNames[i], ateVersion(kATESuiteNames[i], year), &s.ate[i]});
    table.push_back({nullptr, 0, nullptr});
    return table;
}

const ATETextRangeSuite* HostSuites::textRange() const {
    for (int i = 0; i < kATESuiteCount; ++i)
        if (std::strcmp(kATESuiteNames[i], kATETextRangeSuite) == 0)
            return static_cast<const ATETextRangeSuite*>(ate[i]);
    return nullptr;
}

uint16_t suiteHolderCount() { return gHolderCount; }
void setSuiteHolderCount(uint16_t count) { gHolderCount = count; }

SuiteTableHolder::SuiteTableHolder() {
    if (gHolderCount == 0) {
        result_ = acquireAll();
        // counted_ stays false here, so the destructor leaves the count alone.
        if (result_ != kAINoErr) return;
        gHolderCount = 1;
    } else {
        ++gHolderCount;
    }
    counted_ = true;
}

SuiteTableHolder::~SuiteTableHolder() {
    // The zero test keeps the unsigned count from wrapping to 65535. With two live holders the
    // count is 2: destroying one leaves 1 and keeps the suites, destroying the other reaches 0 and
    // releases them.
    if (!counted_ || gHolderCount == 0) return;
    if (--gHolderCount == 0) releaseAll();
}

}  // namespace tarnis
