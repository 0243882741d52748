// The host suites the plug-in acquires, and the holder that keeps them acquired.
//
// The suite pointers are module-wide: one table per module, filled by the first holder and given
// back by the release that brings the module-wide count to zero. Everything here runs on the host's
// main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "ai_host.h"
#include "ate_suites.h"

namespace tarnis {

// The release year this module was built for (2017 to 2021); defined once per build.
extern const int kHostReleaseYear;

// The module-wide suite pointers, null while not acquired.
struct HostSuites {
    const SPBasicSuite* basic = nullptr;  // refreshed from every message

    // The framework's seven.
    const SPAccessSuite* access = nullptr;
    const SPPluginsSuite* plugins = nullptr;
    const AINotifierSuite* notifier = nullptr;
    const AIContextSuite* context = nullptr;
    const void* user = nullptr;
    const void* filePath = nullptr;
    const void* folders = nullptr;

    // The plug-in's own.
    const void* blocks = nullptr;
    const void* unicodeString = nullptr;  // version 8 or 9: see withUnicodeStringSuite
    const AIActionManagerSuite* actionManager = nullptr;
    const AICommandManagerSuite* commandManager = nullptr;
    const void* array = nullptr;
    const void* document = nullptr;  // version 16, 17 or 19: see readDocumentSetup
    const void* documentView = nullptr;
    const AILayerSuite* layer = nullptr;
    const void* layerList = nullptr;
    const void* panel = nullptr;  // AIPanelSuite3 or AIPanelSuite4: see withPanelSuite
    const AIPanelFlyoutMenuSuite* flyoutMenu = nullptr;
    const AIMatchingArtSuite* matchingArt = nullptr;
    const AIMdMemorySuite* mdMemory = nullptr;
    const AIMenuSuite* menu = nullptr;
    const AIPathSuite* path = nullptr;
    const AIPathStyleSuite* pathStyle = nullptr;  // versions 13 and 14 share SetPathStyle
    const void* realBezier = nullptr;
    const AIShapeConstructionSuite* shapeConstruction = nullptr;
    const AITextFrameSuite* textFrame = nullptr;
    const AIArtSuite* art = nullptr;  // versions 19, 20 and 21 share positions 0-73
    const void* artSet = nullptr;
    const void* artStyle = nullptr;
    const void* artStyleParser = nullptr;
    const void* annotatorDrawer = nullptr;
    const void* ateTextUtil = nullptr;
    const void* ate[kATESuiteCount] = {};

    const ATETextRangeSuite* textRange() const;
};

extern HostSuites gSuites;

// One record of a suite table: the suite's name, the version asked for, where its pointer goes.
struct SuiteRecord {
    const char* name;
    int32_t version;
    const void** where;
};

// The framework's table (seven records) and the plug-in's own table (ended by a record whose name
// is null), with the versions of the given release year.
std::vector<SuiteRecord> frameworkSuiteTable(int year);
std::vector<SuiteRecord> pluginSuiteTable(int year);

// The module-wide count of live holders that keep the suites acquired.
uint16_t suiteHolderCount();
// Whether the suites are acquired: callbacks and window messages that arrive while they are not
// (after "Unload") must not call the host.
inline bool suitesHeld() { return suiteHolderCount() > 0; }
void setSuiteHolderCount(uint16_t count);

// Keeps the suites acquired while it lives. The first holder (count 0) acquires every suite of
// both tables; later ones only count. Destroying the holder that brings the count back to 0
// releases every suite.
//
// A holder whose acquisition failed holds nothing: it gives back the suites it did acquire before
// the failure, so a host that lacks one suite version is left with nothing held, and it never
// counts itself.
class SuiteTableHolder {
public:
    SuiteTableHolder();
    ~SuiteTableHolder();
    SuiteTableHolder(const SuiteTableHolder&) = delete;
    SuiteTableHolder& operator=(const SuiteTableHolder&) = delete;

    // The first failing code of the acquisition, 0 when the suites are held.
    AIErr result() const { return result_; }

private:
    AIErr result_ = kAINoErr;
    bool counted_ = false;
};

}  // namespace tarnis
