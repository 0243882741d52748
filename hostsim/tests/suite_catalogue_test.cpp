// Each host release serves exactly its own suite versions, and every call a correct plug-in never
// makes is counted as a fault.
#include <gtest/gtest.h>

#include "host.h"
#include "suite_catalogue.h"
#include "test_support.h"

namespace hostsim {
namespace {

bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

TEST(SuiteCatalogue, EveryReleaseServesAllItsSuitesAtTheirVersions) {
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        SCOPED_TRACE(year);
        Host host(year);
        const std::vector<SuiteVersion> suites = suitesOfRelease(year);
        // The sum is 119. Checking it first keeps an empty or shortened list from passing the
        // loops below unnoticed.
        ASSERT_EQ(suites.size(), 7u + 25u + 87u);
        for (const SuiteVersion& suite : suites) {
            const void* table = nullptr;
            // The suites are acquired one after another without a release between them, so all 119
            // are held together when heldSuites is compared.
            EXPECT_EQ(host.basicSuite()->AcquireSuite(suite.name.c_str(), suite.version, &table),
                      kAINoErr)
                << suite.name << " v" << suite.version;
            EXPECT_NE(table, nullptr) << suite.name;
        }
        EXPECT_EQ(host.heldSuites().size(), suites.size());
        // Everything is given back before the faults are read, because a suite still held would be
        // reported there.
        for (const SuiteVersion& suite : suites) {
            host.basicSuite()->ReleaseSuite(suite.name.c_str(), suite.version);
        }
        EXPECT_EQ(host.faults(), "");
    }
}

// One request that the host of that year must turn down. The first two rows mark a boundary from
// both sides: 2017 refuses version 4 of the panel suite, and 2019 refuses version 3.
struct Refused {
    int year;
    const char* suite;
    int32_t version;
};

// Neighbouring releases' versions: a build for the wrong year fails at start-up.
const Refused kRefused[] = {
    {2017, kAIPanelSuite, 4},
    {2019, kAIPanelSuite, 3},
    {2019, kAIDocumentSuite, 17},
    {2021, kAIDocumentSuite, 17},
    {2020, kAIUnicodeStringSuite, 9},
    {2021, kAIUnicodeStringSuite, 8},
    {2017, "ATE CharFeatures Suite", 102},
    {2018, "ATE CharFeatures Suite", 101},
    {2019, "ATE Spell Suite", 102},
    {2021, "ATE TextRange Suite", 2},
    {2021, "No Such Suite", 1},
};

TEST(SuiteCatalogue, RefusesEveryOtherVersionAndName) {
    for (const Refused& c : kRefused) {
        SCOPED_TRACE(std::to_string(c.year) + " " + c.suite + " v" + std::to_string(c.version));
        // A new host for each case, so the empty list of held suites speaks for this one request.
        Host host(c.year);
        const void* table = nullptr;
        EXPECT_EQ(host.basicSuite()->AcquireSuite(c.suite, c.version, &table), kSPSuiteNotFoundErr);
        // A refusal leaves the caller's pointer null and holds nothing. The probe relies on that
        // null to know which suites it has to give back.
        EXPECT_EQ(table, nullptr);
        EXPECT_TRUE(host.heldSuites().empty());
    }
}

TEST(SuiteCatalogue, PanelPositionsMoveByOneFromVersion4) {
    // Position 33 registers the flyout callback in version 3 and is unserved in version 4.
    for (int year : {2018, 2019}) {
        SCOPED_TRACE(year);
        Host host(year);
        testing::SuiteSet suites(host);
        using SetProc = AIErr (*)(AIPanelRef, AIPanelFlyoutMenuProc);
        // The table is read as a plain array of function pointers, so a function can be addressed
        // by its position and not by a member name.
        const auto* table = suites.get<AnyProc>(kAIPanelSuite);
        ASSERT_NE(table, nullptr);
        auto setProcAt33 = reinterpret_cast<SetProc>(table[33]);
        // The null panel tells the two functions apart. The real one in version 3 looks for the
        // panel and answers that there is no such object, while the stub in version 4 answers that
        // it is unimplemented.
        EXPECT_EQ(setProcAt33(nullptr, nullptr),
                  year == 2018 ? kNoSuchObjectErr : kAIUnimplementedErr);
        // Checks both directions: the fault must appear for 2019 and must be absent for 2018.
        EXPECT_EQ(contains(host.faults(), "unimplemented: AI Panel Suite v4 [33]"), year == 2019)
            << host.faults();
    }
}

// No document is open in these hosts, so the "no document" error is the sign that the real setup
// function was reached. A stub would answer "unimplemented" instead.
TEST(SuiteCatalogue, DocumentSetupSitsAtTenBeforeVersion17AndAtElevenFrom17) {
    using GetSetup = AIErr (*)(AIDocumentSetup*);
    AIDocumentSetup setup{};
    {
        Host host(2019);  // version 16: eleven positions, the last one the setup read
        testing::SuiteSet suites(host);
        const auto* table = suites.get<AnyProc>(kAIDocumentSuite);
        EXPECT_EQ(reinterpret_cast<GetSetup>(table[10])(&setup), kAINoDocumentErr);
    }
    for (int year : {2020, 2021}) {
        SCOPED_TRACE(year);
        Host host(year);
        testing::SuiteSet suites(host);
        const auto* table = suites.get<AnyProc>(kAIDocumentSuite);
        // The same position that read the setup in version 16 is now a stub; the setup is read one
        // position further on.
        EXPECT_EQ(reinterpret_cast<GetSetup>(table[10])(&setup), kAIUnimplementedErr);
        EXPECT_EQ(reinterpret_cast<GetSetup>(table[11])(&setup), kAINoDocumentErr);
    }
}

// Finds the UTF-16 read by position in each version and proves it by its result, then calls a
// nearby stub to show that the neighbouring position is not served.
TEST(SuiteCatalogue, UnicodeStringVersion9MovesUtf16ByTwo) {
    using Utf16 = size_t (*)(const AIUnicodeStringHolder*, const uint16_t**);
    // The position is where the UTF-16 read sits, stubPosition is one that only counts a fault,
    // and stub is the label expected in that fault's text.
    struct Case {
        int year;
        size_t position, stubPosition;
        const char* stub;
    };
    // Version 8 ends at 35; version 9 serves a function of its own at 34.
    const Case cases[] = {{2020, 34, 33, "AI Unicode String Suite v8 [33]"},
                          {2021, 36, 34, "AI Unicode String Suite v9 [34]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        Host host(c.year);
        testing::SuiteSet suites(host);
        const auto* table = suites.get<AnyProc>(kAIUnicodeStringSuite);
        ASSERT_NE(table, nullptr);
        // The version 8 type also serves for the version 9 table, because only Initialize and
        // Destroy are called through it, and these have the same positions in both.
        const auto* strings = reinterpret_cast<const AIUnicodeStringSuite8*>(table);
        AIUnicodeStringHolder text{};
        ASSERT_EQ(strings->Initialize(&text, "abc", 3, kAIUTF8Encoding), kAINoErr);
        const uint16_t* units = nullptr;
        // The result is the number of UTF-16 units: "abc" gives 3, and units[2] is then 'c'.
        EXPECT_EQ(reinterpret_cast<Utf16>(table[c.position])(&text, &units), 3u);
        ASSERT_NE(units, nullptr);
        EXPECT_EQ(units[2], 'c');
        EXPECT_EQ(reinterpret_cast<AIReservedProc>(table[c.stubPosition])(), kAIUnimplementedErr);
        strings->Destroy(&text);
        // Released before the faults are read; a suite still held would add a line and break the
        // exact comparison.
        suites.releaseAll();
        EXPECT_EQ(host.faults(), std::string("unimplemented: ") + c.stub + "\n");
    }
}

// Functions the plug-in has no reason to call stay counting stubs: reading a style whose
// parameters differ between versions, truncating a path, allocating host memory, the 8-bit
// conversion, making art of a bare type.
TEST(SuiteCatalogue, CallsThePlugInNeverMakesAreFaults) {
    // A position to call in that year's table and the label the host must report for it, made up
    // of suite name, version and position.
    struct Case {
        int year;
        const char* suite;
        size_t position;
        const char* label;
    };
    const Case cases[] = {
        {2017, kAIPathStyleSuite, 0, "AI Path Style Suite v13 [0]"},
        {2021, kAIPathStyleSuite, 0, "AI Path Style Suite v14 [0]"},
        {2021, kAIPathSuite, 1, "AI Path Suite v12 [1]"},
        {2021, kAIMdMemorySuite, 0, "AI MdMemory Suite v3 [0]"},
        {2020, kAIUnicodeStringSuite, 35, "AI Unicode String Suite v8 [35]"},
        {2021, kAIUnicodeStringSuite, 37, "AI Unicode String Suite v9 [37]"},
        {2018, kAIArtSuite, 0, "AI Art Suite v20 [0]"},
        {2021, kAILayerSuite, 4, "AI Layer Suite v13 [4]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Host host(c.year);
        testing::SuiteSet suites(host);
        const auto* table = suites.get<AnyProc>(c.suite);
        ASSERT_NE(table, nullptr);
        // The stub returns an error and also counts the call, so a plug-in that ignores the result
        // still leaves a trace in the faults.
        EXPECT_EQ(reinterpret_cast<AIReservedProc>(table[c.position])(), kAIUnimplementedErr);
        suites.releaseAll();
        // The whole text is compared, so this one call must be the only fault of the run. The
        // first case expects "unimplemented: AI Path Style Suite v13 [0]" and a line end.
        EXPECT_EQ(host.faults(), std::string("unimplemented: ") + c.label + "\n");
    }
}

// Makes four different mistakes on one host and checks that each is reported under its own suite.
// The faults are searched for pieces, so their order does not matter.
TEST(SuiteCatalogue, FaultsNameTheirSuiteAndCall) {
    Host host(2021);
    const SPBasicSuite* basic = host.basicSuite();
    const void* table = nullptr;

    // A call through a table that was given back.
    ASSERT_EQ(basic->AcquireSuite(kAILayerSuite, 13, &table), kAINoErr);
    basic->ReleaseSuite(kAILayerSuite, 13);
    int32_t count = 0;
    // The table pointer can still be called after the release, and the host reports the call
    // together with the function's name.
    static_cast<const AILayerSuite*>(table)->CountLayers(&count);
    // A reserved position.
    ASSERT_EQ(basic->AcquireSuite(kAIMenuSuite, 11, &table), kAINoErr);
    EXPECT_EQ(static_cast<const AIMenuSuite*>(table)->reserved0(), kAIUnimplementedErr);
    // One release too many of another suite, and the menu suite never given back.
    EXPECT_NE(basic->ReleaseSuite(kAIArtSuite, 21), kAINoErr);

    // Read while the menu suite is still held, since the line about 1 acquire and 0 releases
    // depends on it. The release at the end of the test comes after this on purpose.
    const std::string faults = host.faults();
    EXPECT_TRUE(contains(faults, "suite not acquired: AI Layer Suite CountLayers")) << faults;
    EXPECT_TRUE(contains(faults, "unimplemented: AI Menu Suite v11 [0]")) << faults;
    EXPECT_TRUE(contains(faults, "ReleaseSuite without an acquire: AI Art Suite")) << faults;
    EXPECT_TRUE(contains(faults, "AI Menu Suite: acquired 1 times, released 0 times")) << faults;
    // The call through the returned table changes neither number: the layer suite stays at one
    // acquire and one release.
    EXPECT_EQ(host.counters().suites.at(kAILayerSuite).acquires, 1);
    EXPECT_EQ(host.counters().suites.at(kAILayerSuite).releases, 1);
    basic->ReleaseSuite(kAIMenuSuite, 11);
}

TEST(SuiteCatalogue, AcquireMadeToFailIsRefused) {
    Host host(2020);
    // The failure is set by suite name alone, without a version.
    host.failAcquire(kAIArtSuite);
    const void* table = nullptr;
    EXPECT_EQ(host.basicSuite()->AcquireSuite(kAIArtSuite, 20, &table), kSPSuiteNotFoundErr);
    // Another suite is still served, so the forced failure stays with the suite that was named.
    EXPECT_EQ(host.basicSuite()->AcquireSuite(kAIPathSuite, 12, &table), kAINoErr);
    host.basicSuite()->ReleaseSuite(kAIPathSuite, 12);
    // A refused acquire is an answer and not a fault, and it leaves nothing to give back.
    EXPECT_EQ(host.faults(), "");
}

}  // namespace
}  // namespace hostsim
