// Our declaration of the host's interface held against the host's own numbers: the slot of every
// function the plug-in calls, for every suite version a build requests, and the size and field
// offsets of every record that crosses. The numbers below are written down a second time on
// purpose, from the host's documentation: a slot that moves must fail here, not in a user's
// document.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "ai_host.h"

namespace {

// Size in bytes of one table entry, 8 in a 64-bit build. Slot positions and table lengths are
// counted in entries and converted with this value. The record offsets and sizes further down are
// plain byte counts and do not scale with it.
constexpr size_t kSlot = sizeof(void*);

// One function to check. The compiler supplies offset from our declaration and a person typed
// position, so the two can disagree. They are in different units, bytes against entries, and the
// test converts before comparing.
struct Slot {
    // Only printed when a check fails, never compared. The version that is really checked is the
    // one whose table type is named in the SLOT row.
    const char* suite;     // name and version
    const char* function;  // the host's name for the function
    // In bytes, so it also depends on every member declared ahead of this one in the table.
    size_t offset;         // offsetof in our table
    // Counted from zero, so the first entry of a table is 0.
    size_t position;       // the host's position
};

// A macro because offsetof needs the type and member as tokens, which no function could accept.
// The same member token is also turned into the printed name, so the name in a failure is the
// member that was measured. A member that our table does not declare stops the build instead of
// failing at run time.
#define SLOT(suite, table, member, position)              \
    Slot {                                                \
        suite, #member, offsetof(table, member), position \
    }

// Rows are sparse, but each one still guards the entries before it: drop one placeholder ahead of
// a listed function and that function's offset falls by one slot. Versions with different layouts
// have their own types. UTF_16 is at 34 in Unicode String 8 and at 36 in 9, while Length stays at
// 16 in both. Panel 4 agrees with Panel 3 up to GetUserData at 5, then has every later listed
// function one place further on. Rows labelled with several versions share one type, so the
// position must hold for all of them. A newly called function needs its own row.
const Slot kSlots[] = {
    SLOT("SP Basic", SPBasicSuite, AcquireSuite, 0),
    SLOT("SP Basic", SPBasicSuite, ReleaseSuite, 1),
    SLOT("SP Plug-ins 6", SPPluginsSuite, SetPluginName, 23),
    SLOT("AI Notifier 4", AINotifierSuite, AddNotifier, 0),
    SLOT("SP Access 3", SPAccessSuite, AcquirePlugin, 0),
    SLOT("AI Context 8/9/10", AIContextSuite, PushAppContext, 1),
    SLOT("AI Context 8/9/10", AIContextSuite, PopAppContext, 2),

    SLOT("AI Unicode String 8", AIUnicodeStringSuite8, Initialize, 0),
    SLOT("AI Unicode String 8", AIUnicodeStringSuite8, InitializeUTF16, 1),
    SLOT("AI Unicode String 8", AIUnicodeStringSuite8, Destroy, 3),
    SLOT("AI Unicode String 8", AIUnicodeStringSuite8, Length, 16),
    SLOT("AI Unicode String 8", AIUnicodeStringSuite8, UTF_16, 34),
    SLOT("AI Unicode String 8", AIUnicodeStringSuite8, GetAs, 35),
    SLOT("AI Unicode String 9", AIUnicodeStringSuite9, Initialize, 0),
    SLOT("AI Unicode String 9", AIUnicodeStringSuite9, InitializeUTF16, 1),
    SLOT("AI Unicode String 9", AIUnicodeStringSuite9, Destroy, 3),
    SLOT("AI Unicode String 9", AIUnicodeStringSuite9, Length, 16),
    SLOT("AI Unicode String 9", AIUnicodeStringSuite9, UTF_16, 36),
    SLOT("AI Unicode String 9", AIUnicodeStringSuite9, GetAs, 37),

    SLOT("AI Layer 13", AILayerSuite, CountLayers, 0),
    SLOT("AI Layer 13", AILayerSuite, GetNthLayer, 1),
    SLOT("AI Layer 13", AILayerSuite, GetCurrentLayer, 2),
    SLOT("AI Layer 13", AILayerSuite, SetCurrentLayer, 3),
    SLOT("AI Layer 13", AILayerSuite, InsertLayer, 6),
    SLOT("AI Layer 13", AILayerSuite, DeleteLayer, 7),
    SLOT("AI Layer 13", AILayerSuite, GetLayerTitle, 8),
    SLOT("AI Layer 13", AILayerSuite, SetLayerTitle, 9),
    SLOT("AI Layer 13", AILayerSuite, GetLayerVisible, 12),
    SLOT("AI Layer 13", AILayerSuite, SetLayerVisible, 13),
    SLOT("AI Layer 13", AILayerSuite, GetLayerEditable, 16),
    SLOT("AI Layer 13", AILayerSuite, SetLayerEditable, 17),
    SLOT("AI Layer 13", AILayerSuite, GetLayerPrinted, 18),
    SLOT("AI Layer 13", AILayerSuite, SetLayerPrinted, 19),
    SLOT("AI Layer 13", AILayerSuite, GetLayerSelected, 22),
    SLOT("AI Layer 13", AILayerSuite, SetLayerSelected, 23),
    SLOT("AI Layer 13", AILayerSuite, GetLayerByTitle, 24),
    SLOT("AI Layer 13", AILayerSuite, DeselectArtOnLayer, 27),
    SLOT("AI Layer 13", AILayerSuite, SelectArtOnLayer, 28),

    SLOT("AI Matching Art 7", AIMatchingArtSuite, GetSelectedArt, 0),
    SLOT("AI Matching Art 7", AIMatchingArtSuite, DeselectAll, 7),
    SLOT("AI MdMemory 3", AIMdMemorySuite, MdMemoryNewHandle, 0),
    SLOT("AI MdMemory 3", AIMdMemorySuite, MdMemoryDisposeHandle, 1),

    SLOT("AI Art 19/20/21", AIArtSuite, NewArt, 0),
    SLOT("AI Art 19/20/21", AIArtSuite, DisposeArt, 1),
    SLOT("AI Art 19/20/21", AIArtSuite, GetFirstArtOfLayer, 4),
    SLOT("AI Art 19/20/21", AIArtSuite, GetArtType, 6),
    SLOT("AI Art 19/20/21", AIArtSuite, GetArtParent, 9),
    SLOT("AI Art 19/20/21", AIArtSuite, GetArtFirstChild, 10),
    SLOT("AI Art 19/20/21", AIArtSuite, GetArtSibling, 11),
    SLOT("AI Art 19/20/21", AIArtSuite, GetArtBounds, 13),

    SLOT("AI Path 12", AIPathSuite, GetPathSegmentCount, 0),
    SLOT("AI Path 12", AIPathSuite, SetPathSegmentCount, 1),
    SLOT("AI Path 12", AIPathSuite, GetPathSegments, 2),
    SLOT("AI Path 12", AIPathSuite, GetPathClosed, 6),
    SLOT("AI Path 12", AIPathSuite, SetPathSegmentSelected, 11),
    SLOT("AI Path 12", AIPathSuite, GetPathBezier, 16),
    SLOT("AI Path Style 13/14", AIPathStyleSuite, GetPathStyle, 0),
    SLOT("AI Path Style 13/14", AIPathStyleSuite, SetPathStyle, 1),

    SLOT("AI Shape Construction 8", AIShapeConstructionSuite, NewRect, 6),
    SLOT("AI Shape Construction 8", AIShapeConstructionSuite, NewEllipticalPie, 19),
    SLOT("AI Shape Construction 8", AIShapeConstructionSuite, NewLinePoint, 20),
    SLOT("AI Text Frame 4", AITextFrameSuite, NewPointText, 0),
    SLOT("AI Text Frame 4", AITextFrameSuite, GetATETextRange, 13),
    SLOT("ATE TextRange 1", ATETextRangeSuite, Release, 1),
    SLOT("ATE TextRange 1", ATETextRangeSuite, InsertAfter_AsUnicode, 40),

    SLOT("AI Command Manager 5", AICommandManagerSuite, GetCommandIDFromName, 1),
    SLOT("AI Menu 11", AIMenuSuite, AddMenuItemZString, 1),
    SLOT("AI Menu 11", AIMenuSuite, CheckItem, 16),
    SLOT("AI Menu 11", AIMenuSuite, InvokeMenuAction, 34),

    SLOT("AI Action Manager 5", AIActionManagerSuite, PlayActionEvent, 25),
    SLOT("AI Action Manager 5", AIActionManagerSuite, AINewActionParamValue, 31),
    SLOT("AI Action Manager 5", AIActionManagerSuite, AIDeleteActionParamValue, 32),
    SLOT("AI Action Manager 5", AIActionManagerSuite, AIActionSetInteger, 38),
    SLOT("AI Action Manager 5", AIActionManagerSuite, AIActionSetString, 44),
    SLOT("AI Action Manager 5", AIActionManagerSuite, AIActionSetBoolean, 46),
    SLOT("AI Action Manager 5", AIActionManagerSuite, AIActionSetStringUS, 63),

    SLOT("AI Document 16", AIDocumentSuite16, GetDocumentSetup, 10),
    SLOT("AI Document 17", AIDocumentSuite17, GetDocumentSetup, 11),
    SLOT("AI Document 19", AIDocumentSuite19, GetDocumentSetup, 11),

    SLOT("AI Panel Flyout Menu 2", AIPanelFlyoutMenuSuite, Create, 0),
    SLOT("AI Panel Flyout Menu 2", AIPanelFlyoutMenuSuite, Destroy, 1),
    SLOT("AI Panel Flyout Menu 2", AIPanelFlyoutMenuSuite, AppendItem, 3),
    SLOT("AI Panel Flyout Menu 2", AIPanelFlyoutMenuSuite, SetItemMark, 10),
    SLOT("AI Panel Flyout Menu 2", AIPanelFlyoutMenuSuite, GetItemMark, 11),

    SLOT("AI Panel 3", AIPanelSuite3, Create, 0),
    SLOT("AI Panel 3", AIPanelSuite3, Destroy, 1),
    SLOT("AI Panel 3", AIPanelSuite3, GetPlatformWindow, 2),
    SLOT("AI Panel 3", AIPanelSuite3, Show, 3),
    SLOT("AI Panel 3", AIPanelSuite3, IsShown, 4),
    SLOT("AI Panel 3", AIPanelSuite3, GetUserData, 5),
    SLOT("AI Panel 3", AIPanelSuite3, SetPreferredSizes, 16),
    SLOT("AI Panel 3", AIPanelSuite3, SetSizes, 17),
    SLOT("AI Panel 3", AIPanelSuite3, SetSize, 18),
    SLOT("AI Panel 3", AIPanelSuite3, GetFlyoutMenu, 28),
    SLOT("AI Panel 3", AIPanelSuite3, SetFlyoutMenuProc, 33),
    SLOT("AI Panel 3", AIPanelSuite3, SetVisibilityChangedNotifyProc, 34),
    SLOT("AI Panel 3", AIPanelSuite3, SetSizeChangedNotifyProc, 35),
    SLOT("AI Panel 3", AIPanelSuite3, SetStateChangedNotifyProc, 36),
    SLOT("AI Panel 3", AIPanelSuite3, SetClosedByUserNotifyProc, 37),
    SLOT("AI Panel 4", AIPanelSuite4, Create, 0),
    SLOT("AI Panel 4", AIPanelSuite4, Destroy, 1),
    SLOT("AI Panel 4", AIPanelSuite4, GetPlatformWindow, 2),
    SLOT("AI Panel 4", AIPanelSuite4, Show, 3),
    SLOT("AI Panel 4", AIPanelSuite4, IsShown, 4),
    SLOT("AI Panel 4", AIPanelSuite4, GetUserData, 5),
    SLOT("AI Panel 4", AIPanelSuite4, SetPreferredSizes, 17),
    SLOT("AI Panel 4", AIPanelSuite4, SetSizes, 18),
    SLOT("AI Panel 4", AIPanelSuite4, SetSize, 19),
    SLOT("AI Panel 4", AIPanelSuite4, GetFlyoutMenu, 29),
    SLOT("AI Panel 4", AIPanelSuite4, SetFlyoutMenuProc, 34),
    SLOT("AI Panel 4", AIPanelSuite4, SetVisibilityChangedNotifyProc, 35),
    SLOT("AI Panel 4", AIPanelSuite4, SetSizeChangedNotifyProc, 36),
    SLOT("AI Panel 4", AIPanelSuite4, SetStateChangedNotifyProc, 37),
    SLOT("AI Panel 4", AIPanelSuite4, SetClosedByUserNotifyProc, 38),
};

// Needs no running host, since every value is fixed when the test is compiled. The EXPECT form
// keeps the loop going after a mismatch, so one run lists every displaced function. A run of
// failures in one table, all off by the same amount, points to a single entry missing or added
// ahead of the first of them.
TEST(HostAbi, EveryCalledFunctionSitsAtTheHostsPosition) {
    for (const Slot& slot : kSlots) {
        // Checked separately because the division below drops remainders. With 8-byte entries, an
        // offset of 132 would divide to 16 and look correct for position 16, but its remainder of
        // 4 fails here.
        EXPECT_EQ(slot.offset % kSlot, 0u) << slot.suite << " " << slot.function;
        // Turns bytes into a position. For GetPathBezier in a 64-bit build, offset 128 divided by
        // 8 gives the expected 16.
        EXPECT_EQ(slot.offset / kSlot, slot.position) << slot.suite << " " << slot.function;
    }
}

// Total length of one table. The slot rows cannot notice entries missing or added after the last
// function they list: for MdMemory they stop at position 1, while the table has 6 entries.
struct TableLength {
    const char* suite;
    // In bytes, taken from our declaration with sizeof.
    size_t size;
    // A count of entries, not the last index, so it is one more than the highest position.
    // InvokeMenuAction sits at 34 in the menu table, whose length is 35.
    size_t positions;
};

// Tables whose full length the host documents are declared whole.
const TableLength kLengths[] = {
    {"AI Layer 13", sizeof(AILayerSuite), 40},
    {"AI Matching Art 7", sizeof(AIMatchingArtSuite), 8},
    {"AI MdMemory 3", sizeof(AIMdMemorySuite), 6},
    {"AI Path 12", sizeof(AIPathSuite), 29},
    {"AI Path Style 13/14", sizeof(AIPathStyleSuite), 27},
    {"AI Shape Construction 8", sizeof(AIShapeConstructionSuite), 22},
    {"AI Text Frame 4", sizeof(AITextFrameSuite), 26},
    {"ATE TextRange 1", sizeof(ATETextRangeSuite), 53},
    {"AI Command Manager 5", sizeof(AICommandManagerSuite), 22},
    {"AI Menu 11", sizeof(AIMenuSuite), 35},
    {"AI Action Manager 5", sizeof(AIActionManagerSuite), 66},
    {"AI Art 19/20/21 (0-73)", sizeof(AIArtSuite), 74},
};

// Multiplies the expected count instead of dividing the size, so a stray partial entry cannot be
// rounded away. The path table must be exactly 29 * 8 = 232 bytes in a 64-bit build. Tables
// without a row in kLengths, such as the panel and Unicode string ones, are checked only as far as
// their last listed function.
TEST(HostAbi, DocumentedTablesHaveTheHostsLength) {
    for (const TableLength& table : kLengths)
        EXPECT_EQ(table.size, table.positions * kSlot) << table.suite;
}

// One member of a record. Both numbers are byte offsets from the start of the record, so they are
// compared directly, without the conversion the slots need.
struct Field {
    const char* record;
    const char* field;
    // Measured by the compiler, so it includes any padding inserted before the member.
    size_t offset;
    // The host's offset, typed by hand. Copying it from offset would make the check pass whatever
    // the layout was.
    size_t expected;
};

// Takes the record and member as tokens, both to measure the offset and to spell the two names for
// the failure message.
#define FIELD(record, member, expected)                      \
    Field {                                                  \
#record, #member, offsetof(record, member), expected \
    }

// Nested records tie these rows to one another and to kSizes. In AIPathStyle, fill starts at 8 and
// takes 144 bytes, so stroke starts at 152; stroke takes 200, so clip starts at 352. A change in
// the size of AIColor therefore shows up in the fill, stroke and path style rows as well. When
// several rows fail together, start with the innermost record.
const Field kFields[] = {
    FIELD(SPMessageData, SPCheck, 0),
    FIELD(SPMessageData, self, 8),
    FIELD(SPMessageData, globals, 16),
    FIELD(SPMessageData, basic, 24),
    FIELD(AINotifierMessage, notifier, 32),
    FIELD(AINotifierMessage, type, 40),
    FIELD(AINotifierMessage, notifyData, 48),
    FIELD(AIMenuMessage, menuItem, 32),
    FIELD(AIRealRect, left, 0),
    FIELD(AIRealRect, top, 8),
    FIELD(AIRealRect, right, 16),
    FIELD(AIRealRect, bottom, 24),
    FIELD(AIRealBezier, p1, 16),
    FIELD(AIRealBezier, p3, 48),
    FIELD(AIPathSegment, p, 0),
    FIELD(AIPathSegment, in, 16),
    FIELD(AIPathSegment, out, 32),
    FIELD(AIPathSegment, corner, 48),
    FIELD(AIDocumentSetup, width, 0),
    FIELD(AIDocumentSetup, height, 8),
    FIELD(AIDocumentSetup, reserved16, 16),
    FIELD(AIDocumentSetup, reserved24, 24),
    FIELD(AIDocumentSetup, reserved32, 32),
    FIELD(AIColor, kind, 0),
    FIELD(AIColor, c, 8),
    FIELD(AIFourColorStyle, cyan, 0),
    FIELD(AIFourColorStyle, black, 24),
    FIELD(AIFillStyle, color, 0),
    FIELD(AIFillStyle, overprint, 136),
    FIELD(AIDashStyle, length, 0),
    FIELD(AIDashStyle, offset, 4),
    FIELD(AIDashStyle, array, 8),
    FIELD(AIStrokeStyle, color, 0),
    FIELD(AIStrokeStyle, overprint, 136),
    FIELD(AIStrokeStyle, width, 144),
    FIELD(AIStrokeStyle, dash, 152),
    FIELD(AIStrokeStyle, cap, 184),
    FIELD(AIStrokeStyle, join, 188),
    FIELD(AIStrokeStyle, miterLimit, 192),
    FIELD(AIPathStyle, fillPaint, 0),
    FIELD(AIPathStyle, strokePaint, 4),
    FIELD(AIPathStyle, fill, 8),
    FIELD(AIPathStyle, stroke, 152),
    FIELD(AIPathStyle, clip, 352),
    FIELD(AIPathStyle, lockClip, 356),
    FIELD(AIPathStyle, evenodd, 360),
    FIELD(AIPathStyle, resolution, 368),
    FIELD(AIAutoBuffer, capacity, 0),
    FIELD(AIAutoBuffer, buffer, 8),
};

// Catches what a size check cannot: swapping in and out in AIPathSegment would leave its size
// unchanged but exchange their offsets, 16 and 32.
TEST(HostAbi, RecordFieldsSitAtTheHostsOffsets) {
    for (const Field& field : kFields)
        EXPECT_EQ(field.offset, field.expected) << field.record << "." << field.field;
}

// Total size of one record, in bytes on both sides.
struct Size {
    const char* record;
    size_t size;
    size_t expected;
};

// Works for any complete type, including a plain alias, and prints the name as it is written in
// the row.
#define SIZE(record, expected)            \
    Size {                                \
#record, sizeof(record), expected \
    }

// Sizes also cover the space after the last listed field, which offsets say nothing about. The
// corner field of AIPathSegment starts at 48, yet the record must be 56 bytes. Arrays depend on
// this, because element n starts at n * 56, and a wrong size would misplace every element after
// the first.
const Size kSizes[] = {
    SIZE(AIBoolean, 4),       SIZE(AIUnicodeStringHolder, 8), SIZE(SPMessageData, 32),
    SIZE(AIRealPoint, 16),    SIZE(AIRealRect, 32),           SIZE(AIRealBezier, 64),
    SIZE(AISize, 16),         SIZE(AIPathSegment, 56),        SIZE(AIDocumentSetup, 56),
    SIZE(AIColor, 136),       SIZE(AIFillStyle, 144),         SIZE(AIDashStyle, 32),
    SIZE(AIStrokeStyle, 200), SIZE(AIPathStyle, 376),         SIZE(AIAutoBuffer, 16),
};

// Requires equality, not just enough room. A record that is too short could be overrun when
// filled, and one that is too long would break the spacing of arrays.
TEST(HostAbi, RecordsHaveTheHostsSize) {
    for (const Size& size : kSizes) EXPECT_EQ(size.size, size.expected) << size.record;
}

// One named value. Both sides are long long, so error codes, enumerators and small flags fit in
// one table and compare without mixing signed and unsigned types.
struct Constant {
    const char* name;
    long long value;
    long long expected;
};

// The cast brings every constant to the one field type, and would accept a scoped enumerator too,
// which does not convert by itself.
#define CONSTANT(name, expected)                        \
    Constant {                                          \
#name, static_cast < long long>(name), expected \
    }

// Several groups are not numbered in an unbroken run, so their values cannot be left to automatic
// enumerator numbering. The listed art kinds go from 3 to 7 and then to 9, and the encodings jump
// from 2 to 0x13, which is 19, and then to decimal 53. Zero does not always mean off either:
// kDialogOff is 3, and 0 is kDialogNone.
const Constant kConstants[] = {
    CONSTANT(kSPValidSPMessageData, 0x5350436B),
    CONSTANT(kAIOutOfMemoryErr, 0x214D454D),
    CONSTANT(kAIUnhandledMsgErr, 0x214D5347),
    CONSTANT(kAIBadParameterErr, 0x5041524D),
    CONSTANT(kAINoDocumentErr, 0x444F433F),
    CONSTANT(kAIUserCanceledErr, 0x53544F50),
    CONSTANT(kAIUnimplementedErr, 0x21494D50),
    CONSTANT(kSPSuiteNotFoundErr, 0x53214664),
    CONSTANT(kAIGroupArt, 1),
    CONSTANT(kAIPathArt, 2),
    CONSTANT(kAICompoundPathArt, 3),
    CONSTANT(kAIPlacedArt, 7),
    CONSTANT(kAIRasterArt, 9),
    CONSTANT(kAIPluginArt, 10),
    CONSTANT(kAIMeshArt, 11),
    CONSTANT(kAITextFrameArt, 12),
    CONSTANT(kAISymbolArt, 13),
    CONSTANT(kAIPlaceAbove, 1),
    CONSTANT(kAIPlaceBelow, 2),
    CONSTANT(kAIPlaceInsideOnTop, 3),
    CONSTANT(kAIPlaceInsideOnBottom, 4),
    CONSTANT(kAIPlaceAboveAll, 5),
    CONSTANT(kAIPlaceBelowAll, 6),
    CONSTANT(kAISegmentNotSelected, 0),
    CONSTANT(kAIHorizontalTextOrientation, 0),
    CONSTANT(kAIPlatformEncoding, 0),
    CONSTANT(kAIUTF8Encoding, 1),
    CONSTANT(kAIUTF16Encoding, 2),
    CONSTANT(kAIChineseSimpEncoding, 0x13),
    CONSTANT(kAIWindowsBalticEncoding, 53),
    CONSTANT(kDialogNone, 0),
    CONSTANT(kDialogOn, 1),
    CONSTANT(kDialogPartialOn, 2),
    CONSTANT(kDialogOff, 3),
    CONSTANT(kAIPanelFlyoutMenuItemMark_NONE, 0),
    CONSTANT(kAIPanelFlyoutMenuItemMark_CHECK, 1),
    CONSTANT(kAIGrayColor, 0),
    CONSTANT(kAIFourColor, 1),
    CONSTANT(kAIPattern, 2),
    CONSTANT(kAICustomColor, 3),
    CONSTANT(kAIGradient, 4),
    CONSTANT(kAIThreeColor, 5),
    CONSTANT(kAINoneColor, 6),
    CONSTANT(kAIButtCap, 0),
    CONSTANT(kAIMiterJoin, 0),
};

// The name is added to the message because the failure text would otherwise show only the loop
// variable's fields and two numbers. Those numbers appear in decimal, even for rows written in
// hexadecimal.
TEST(HostAbi, ConstantsAreTheHostsValues) {
    for (const Constant& constant : kConstants)
        EXPECT_EQ(constant.value, constant.expected) << constant.name;
}

}  // namespace
