// Host strings through their 8-byte holders: made into an empty holder, read through a filled
// one, given back once.
#include <gtest/gtest.h>

#include <functional>

#include "host.h"
#include "test_support.h"

namespace hostsim {
namespace {

// The suites a case needs, in a host of its own so that each case's faults are its own.
struct Strings {
    Host host{2021};
    testing::SuiteSet suites{host};
    const AIUnicodeStringSuite9* strings = suites.get<AIUnicodeStringSuite9>(kAIUnicodeStringSuite);
    const AILayerSuite* layers = suites.get<AILayerSuite>(kAILayerSuite);

    Strings() { host.setDocument(Document{612, 792, {makeLayer(u"Layer 1")}, 0}); }

    AILayerHandle layer() {
        AILayerHandle handle = nullptr;
        layers->GetNthLayer(0, &handle);
        return handle;
    }
    // The faults once every suite is given back.
    std::string faults() {
        suites.releaseAll();
        return host.faults();
    }
};

std::u16string textOf(const AIUnicodeStringSuite9* strings, const AIUnicodeStringHolder& holder) {
    const uint16_t* units = nullptr;
    const size_t count = strings->UTF_16(&holder, &units);
    return units ? std::u16string(units, units + count) : u"(none)";
}

// Reads a string made from UTF-8 and from UTF-16, and a layer's title.
void readStrings(Strings& s) {
    // "二维码:" then a character outside the basic plane (two UTF-16 units), in UTF-8.
    const std::string text = "\xE4\xBA\x8C\xE7\xBB\xB4\xE7\xA0\x81:\xF0\x9F\x98\x80";
    testing::HostString made(s.strings, text);
    const uint16_t* units = nullptr;
    EXPECT_EQ(s.strings->UTF_16(made.get(), &units), 6u);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(std::u16string(units, units + 6), u"二维码:\U0001F600");
    EXPECT_EQ(s.strings->Length(made.get()), 5u);

    const uint16_t digits[] = {'5', '0', '0', 0};
    AIUnicodeStringHolder upToNul{}, counted{};
    ASSERT_EQ(s.strings->InitializeUTF16(&upToNul, digits, -1), kAINoErr);
    ASSERT_EQ(s.strings->InitializeUTF16(&counted, digits, 2), kAINoErr);
    EXPECT_EQ(textOf(s.strings, upToNul), u"500");
    EXPECT_EQ(textOf(s.strings, counted), u"50");
    s.strings->Destroy(&upToNul);
    s.strings->Destroy(&counted);
    EXPECT_EQ(upToNul.object, nullptr);

    // A layer's title comes into an empty holder; the layer keeps its own copy of a set title.
    AIUnicodeStringHolder title{};
    ASSERT_EQ(s.layers->GetLayerTitle(s.layer(), &title), kAINoErr);
    EXPECT_EQ(textOf(s.strings, title), u"Layer 1");
    s.layers->SetLayerTitle(s.layer(), made.get());
    EXPECT_EQ(textOf(s.strings, title), u"Layer 1");
    s.strings->Destroy(&title);
    EXPECT_EQ(s.host.document().layers[0].title, u"二维码:\U0001F600");
}

TEST(HostStrings, UnitsAreBorrowedAndTheLengthCountsCharacters) {
    Strings s;
    readStrings(s);
    EXPECT_EQ(s.faults(), "");
}

struct Misuse {
    const char* name;
    std::function<void(Strings&)> run;
    const char* fault;  // a piece of the fault counted; empty: no fault
};

const Misuse kMisuses[] = {
    {"Initialize into a filled holder",
     [](Strings& s) {
         AIUnicodeStringHolder held{};
         s.strings->Initialize(&held, "a", 1, kAIUTF8Encoding);
         EXPECT_EQ(s.strings->Initialize(&held, "b", 1, kAIUTF8Encoding), kAIBadParameterErr);
         EXPECT_EQ(textOf(s.strings, held), u"a");  // the first string is left as it was
         s.strings->Destroy(&held);
     },
     "Initialize: string holder filled again"},
    {"GetLayerTitle into a filled holder",
     [](Strings& s) {
         AIUnicodeStringHolder title{};
         s.layers->GetLayerTitle(s.layer(), &title);
         EXPECT_EQ(s.layers->GetLayerTitle(s.layer(), &title), kAIBadParameterErr);
         s.strings->Destroy(&title);
     },
     "GetLayerTitle: string holder filled again"},
    {"a string destroyed twice through a copy of its holder",
     [](Strings& s) {
         AIUnicodeStringHolder held{};
         s.strings->Initialize(&held, "a", 1, kAIUTF8Encoding);
         AIUnicodeStringHolder copy = held;  // the same string object
         s.strings->Destroy(&held);
         EXPECT_EQ(s.strings->Destroy(&copy), kAIBadParameterErr);
     },
     "Destroy: a string destroyed twice"},
    {"a string the host never made given back",
     [](Strings& s) {
         AIUnicodeStringHolder forged{reinterpret_cast<AIUnicodeStringObject*>(0x1234)};
         s.strings->Destroy(&forged);
     },
     "Destroy: Destroy of a string object the host never made"},
    {"a destroyed string read through a copy of its holder",
     [](Strings& s) {
         AIUnicodeStringHolder held{};
         s.strings->Initialize(&held, "a", 1, kAIUTF8Encoding);
         AIUnicodeStringHolder copy = held;  // the same string object
         s.strings->Destroy(&held);
         const uint16_t* units = nullptr;
         EXPECT_EQ(s.strings->UTF_16(&copy, &units), 0u);
         EXPECT_EQ(units, nullptr);
     },
     "UTF_16: a string used after it was destroyed"},
    {"a read through an empty holder",
     [](Strings& s) {
         AIUnicodeStringHolder empty{};
         EXPECT_EQ(s.layers->SetLayerTitle(s.layer(), &empty), kAIBadParameterErr);
         EXPECT_EQ(s.host.document().layers[0].title, u"Layer 1");
     },
     "SetLayerTitle: read through an empty string holder"},
    {"a read through a null holder", [](Strings& s) { EXPECT_EQ(s.strings->Length(nullptr), 0u); },
     "Length: null string holder"},
    {"a string never given back",
     [](Strings& s) {
         AIUnicodeStringHolder kept{};
         s.strings->Initialize(&kept, "a", 1, kAIUTF8Encoding);
     },
     "1 host strings not disposed of"},
    {"Initialize with -1 as the byte length",
     [](Strings& s) {
         AIUnicodeStringHolder held{};
         EXPECT_EQ(s.strings->Initialize(&held, "abc", -1, kAIUTF8Encoding), kAIBadParameterErr);
         EXPECT_EQ(held.object, nullptr);
     },
     "Initialize: negative byte length"},
    {"an empty holder given back: nothing to give",
     [](Strings& s) {
         AIUnicodeStringHolder empty{};
         EXPECT_EQ(s.strings->Destroy(&empty), kAINoErr);
     },
     ""},
};

TEST(HostStrings, HolderMisuseIsAFault) {
    for (const Misuse& misuse : kMisuses) {
        SCOPED_TRACE(misuse.name);
        Strings s;
        misuse.run(s);
        const std::string faults = s.faults();
        if (*misuse.fault == '\0') {
            EXPECT_EQ(faults, "");
        } else {
            EXPECT_NE(faults.find(misuse.fault), std::string::npos) << faults;
        }
    }
}

}  // namespace
}  // namespace hostsim
