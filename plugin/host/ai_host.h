/*
 * The host application's plug-in interface, as this project uses it.
 *
 * This is our own declaration of the host's binary interface (64-bit Windows): the message records
 * that reach PluginMain, the basic suite, and every named suite the plug-in calls, each as a table
 * of function pointers at the host's own positions. Slots the plug-in never calls are declared as
 * reserved, so every table has the host's layout up to the last position declared. Where a suite's
 * layout changes between the versions that the release years request, each version has a table of
 * its own and the build's year selects it (framework/host_calls.h).
 *
 * The positions, widths and records here are the host's: tests/win/host_abi_test.cpp holds each of
 * them against the host's numbers, so a wrong slot fails a test and not a user's document.
 *
 * Conventions for every entry:
 *  - All calls happen on the host's main thread, inside a call from the host.
 *  - Functions answer an AIErr (0 success) unless the entry says otherwise.
 *  - "out" arguments are written only on success.
 *  - Host strings cross as the address of an 8-byte holder (AIUnicodeStringHolder) that holds the
 *    host's string object. The caller keeps the holder: it starts null, the host fills it (Initialize,
 *    a "Get" such as GetLayerTitle), and a filled holder is given back with Destroy before it is
 *    filled again. A function that only reads a string takes the address of a filled holder.
 *  - AIBoolean is 32 bits wide: never pass a bool* where an AIBoolean* is written.
 *  - Records of 16 bytes or more passed by value travel as a pointer to the caller's copy; they are
 *    declared by value where the host takes them by value, as a const pointer where it takes a
 *    reference. Records use natural alignment.
 *  - Coordinates are points (1/72 inch); the page runs from y = 0 at its top edge down to
 *    y = -height, x grows to the right.
 *  - Window handles cross as opaque pointers: this header includes no platform header.
 */
#ifndef TARNIS_AI_HOST_H
#define TARNIS_AI_HOST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t AIErr;
typedef int32_t AIBoolean; /* 0 false, anything else true; 32 bits */
typedef double AIReal;

/* Four-character codes, the characters' bytes in big-endian order: 'ABCD' = 0x41424344. */
#define AI_FOURCC(a, b, c, d) \
    ((int32_t)(((uint32_t)(a) << 24) | ((uint32_t)(b) << 16) | ((uint32_t)(c) << 8) | (uint32_t)(d)))

enum {
    kAINoErr = 0,
    kAIOutOfMemoryErr = AI_FOURCC('!', 'M', 'E', 'M'),   /* out of memory (host and plug-in) */
    kAIUnhandledMsgErr = AI_FOURCC('!', 'M', 'S', 'G'),  /* the plug-in's own: not handled */
    kSPSuiteNotFoundErr = AI_FOURCC('S', '!', 'F', 'd'), /* host: no such suite or version */
    kAIBadParameterErr = AI_FOURCC('P', 'A', 'R', 'M'),  /* host: a bad argument */
    kAINoDocumentErr = AI_FOURCC('D', 'O', 'C', '?'),    /* host: no document open */
    kAIUserCanceledErr = AI_FOURCC('S', 'T', 'O', 'P'),  /* host: cancelled */
    kAIUnimplementedErr = AI_FOURCC('!', 'I', 'M', 'P')  /* host: not implemented */
};

/* Opaque handles. */
typedef struct SPPlugin* SPPluginRef;
typedef struct SPAccess* SPAccessRef;
typedef struct AINotifier* AINotifierHandle;
typedef struct AIAppContext* AIAppContextHandle;
typedef struct AIMenuItem* AIMenuItemHandle;
typedef struct AIPanel* AIPanelRef;
typedef struct AIPanelFlyoutMenu* AIPanelFlyoutMenuRef;
typedef struct AILayer* AILayerHandle;
typedef struct AIArt* AIArtHandle;
typedef struct AIActionParamValue* AIActionParamValueRef;
typedef struct ATETextRange* ATETextRangeRef;
typedef void* AIMdMemoryHandle; /* memory the host allocated and the plug-in frees */
typedef void* AIPlatformWindow; /* an HWND on Windows */

/* The 8-byte holder of a host string: the host's string object, null while empty. */
typedef struct AIUnicodeStringHolder {
    struct AIUnicodeStringObject* object;
} AIUnicodeStringHolder;

/* ---------------------------------------------------------------------------------------------
 * Records.
 * ------------------------------------------------------------------------------------------- */

typedef struct AIRealPoint {
    AIReal h; /* x */
    AIReal v; /* y */
} AIRealPoint;

typedef struct AIRealRect {
    AIReal left, top, right, bottom;
} AIRealRect;

/* One cubic segment: p0 start anchor, p1 control leaving p0, p2 control entering p3, p3 end. */
typedef struct AIRealBezier {
    AIRealPoint p0, p1, p2, p3;
} AIRealBezier;

typedef struct AISize {
    AIReal width, height;
} AISize;

/* One anchor of a path as GetPathSegments gives it: the cubic from anchor j to anchor k is
 * (p_j, out_j, in_k, p_k). 56 bytes. */
typedef struct AIPathSegment {
    AIRealPoint p;     /* the anchor */
    AIRealPoint in;    /* the control point entering the anchor */
    AIRealPoint out;   /* the control point leaving it */
    AIBoolean corner;
} AIPathSegment;

/* The document setup record: the page size, then values the plug-in never reads. The host writes
 * all 56 bytes. */
typedef struct AIDocumentSetup {
    AIReal width;  /* page width, points */
    AIReal height; /* page height, points */
    int32_t reserved16;
    AIReal reserved24;
    int32_t reserved32[5];
} AIDocumentSetup;

/* Colours. Every component is on the host's 0..1 scale. */
enum {
    kAIGrayColor = 0,
    kAIFourColor = 1,
    kAIPattern = 2,
    kAICustomColor = 3,
    kAIGradient = 4,
    kAIThreeColor = 5,
    kAINoneColor = 6
};

typedef struct AIGrayColorStyle {
    AIReal gray;
} AIGrayColorStyle;

typedef struct AIFourColorStyle {
    AIReal cyan, magenta, yellow, black;
} AIFourColorStyle;

typedef union AIColorUnion {
    AIGrayColorStyle g;
    AIFourColorStyle f;
    AIReal reserved[16]; /* the union's full 128 bytes */
} AIColorUnion;

typedef struct AIColor {
    int32_t kind; /* kAIGrayColor, kAIFourColor, ..., kAINoneColor */
    AIColorUnion c;
} AIColor;

typedef struct AIFillStyle {
    AIColor color;
    AIBoolean overprint;
} AIFillStyle;

typedef struct AIDashStyle {
    int16_t length; /* 0: a solid stroke */
    float offset;
    float array[6];
} AIDashStyle;

enum { kAIButtCap = 0, kAIRoundCap = 1, kAIProjectingCap = 2 };
enum { kAIMiterJoin = 0, kAIRoundJoin = 1, kAIBevelJoin = 2 };

typedef struct AIStrokeStyle {
    AIColor color;
    AIBoolean overprint;
    AIReal width; /* points */
    AIDashStyle dash;
    int32_t cap;
    int32_t join;
    AIReal miterLimit;
} AIStrokeStyle;

/* The path style record, 376 bytes. Initialise every byte (the plug-in's pathStyleDefaults) before
 * setting fields: the host reads all of it. */
typedef struct AIPathStyle {
    AIBoolean fillPaint;
    AIBoolean strokePaint;
    AIFillStyle fill;
    AIStrokeStyle stroke;
    AIBoolean clip;
    AIBoolean lockClip;
    AIBoolean evenodd;
    AIReal resolution;
} AIPathStyle;

/* GetAs's buffer, filled by the host. */
typedef struct AIAutoBuffer {
    size_t capacity;
    char* buffer;
} AIAutoBuffer;

/* ---------------------------------------------------------------------------------------------
 * Constants.
 * ------------------------------------------------------------------------------------------- */

/* Art types as GetArtType reports them (int16). */
enum {
    kAIUnknownArt = 0,
    kAIGroupArt = 1,
    kAIPathArt = 2,
    kAICompoundPathArt = 3,
    kAIPlacedArt = 7,
    kAIRasterArt = 9,
    kAIPluginArt = 10,
    kAIMeshArt = 11,
    kAITextFrameArt = 12,
    kAISymbolArt = 13
};

/* Paint orders (int16): where a new layer or art goes relative to another. */
enum {
    kAIPlaceAbove = 1,
    kAIPlaceBelow = 2,
    kAIPlaceInsideOnTop = 3,
    kAIPlaceInsideOnBottom = 4,
    kAIPlaceAboveAll = 5,
    kAIPlaceBelowAll = 6
};

/* Path segment selection states (int16). */
enum { kAISegmentNotSelected = 0 };

/* Text orientations. */
enum { kAIHorizontalTextOrientation = 0 };

/* Text encodings of the Unicode String Suite. */
enum {
    kAIPlatformEncoding = 0, /* the system's ANSI code page (936 on the users' machines) */
    kAIUTF8Encoding = 1,
    kAIUTF16Encoding = 2,
    kAIChineseSimpEncoding = 0x13,
    kAIWindowsBalticEncoding = 53 /* code page 1257; ASCII digits unchanged */
};

/* Dialog status for playing an action. */
enum { kDialogNone = 0, kDialogOn = 1, kDialogPartialOn = 2, kDialogOff = 3 };

/* Flyout item marks (uint32). */
enum { kAIPanelFlyoutMenuItemMark_NONE = 0, kAIPanelFlyoutMenuItemMark_CHECK = 1 };

/* ---------------------------------------------------------------------------------------------
 * Messages. Every message begins with SPMessageData (32 bytes).
 * ------------------------------------------------------------------------------------------- */

struct SPBasicSuite;

typedef struct SPMessageData {
    int32_t SPCheck;            /* kSPValidSPMessageData */
    SPPluginRef self;           /* the plug-in's host reference */
    void* globals;              /* kept by the host between calls; the plug-in's to use */
    struct SPBasicSuite* basic; /* through which every other suite is acquired and released */
} SPMessageData;

enum { kSPValidSPMessageData = AI_FOURCC('S', 'P', 'C', 'k') };

typedef struct AINotifierMessage {
    SPMessageData d;
    AINotifierHandle notifier;
    const char* type; /* the notifier type */
    void* notifyData;
} AINotifierMessage;

typedef struct AIMenuMessage {
    SPMessageData d;
    AIMenuItemHandle menuItem; /* the item that was chosen */
} AIMenuMessage;

#define kSPInterfaceCaller "SP Interface"
#define kSPAccessCaller "SP Access"
#define kAINotifierCaller "AI Notifier"
#define kAIMenuCaller "AI Menu"
#define kSPStartupSelector "Startup"
#define kSPShutdownSelector "Shutdown"
#define kSPAboutSelector "About"
#define kSPUnloadSelector "Unload"
#define kSPReloadSelector "Reload"
#define kAINotifySelector "AI Notify"
#define kAIGoMenuItemSelector "AI Go"
#define kAIUpdateMenuItemSelector "AI Update"
#define kAIApplicationStartedNotifier "AI Application Started Notifier"
#define kAIApplicationShutdownNotifier "AI Application Shutdown Notifier"

/* The module's one export. */
typedef AIErr (*PluginMainProc)(const char* caller, const char* selector, void* message);

/* ---------------------------------------------------------------------------------------------
 * Suites. Positions are given as [n]. A reserved slot holds a host function the plug-in never
 * calls (the simulator counts a call to one as a fault).
 * ------------------------------------------------------------------------------------------- */

typedef AIErr (*AIReservedProc)(void);

/* The basic suite, from every message header. */
typedef struct SPBasicSuite {
    /* [0] Acquires the named suite at exactly that version; stores its table in *suite. */
    AIErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    /* [1] Gives back one acquisition of the named suite. */
    AIErr (*ReleaseSuite)(const char* name, int32_t version);
} SPBasicSuite;

#define kSPPluginsSuite "SP Plug-ins Suite"
typedef struct SPPluginsSuite {
    AIReservedProc reserved0_22[23];
    /* [23] Tells the host the plug-in's name. */
    AIErr (*SetPluginName)(SPPluginRef plugin, const char* name);
} SPPluginsSuite;

#define kAINotifierSuite "AI Notifier Suite"
typedef struct AINotifierSuite {
    /* [0] Registers a notifier of that type; the handle goes to *notifier when it is not null. */
    AIErr (*AddNotifier)(SPPluginRef plugin, const char* name, const char* type,
                         AINotifierHandle* notifier);
} AINotifierSuite;

#define kSPAccessSuite "SP Access Suite"
typedef struct SPAccessSuite {
    /* [0] Takes an access reference on a plug-in, keeping it in memory while it is held. */
    AIErr (*AcquirePlugin)(SPPluginRef plugin, SPAccessRef* access);
} SPAccessSuite;

/* Versions 8, 9 and 10: the same positions. */
#define kAIContextSuite "AI Context Suite"
typedef struct AIContextSuite {
    AIReservedProc reserved0;
    /* [1] Opens an app context for the plug-in; close it with PopAppContext. */
    AIErr (*PushAppContext)(SPPluginRef plugin, AIAppContextHandle* context);
    /* [2] Closes an app context. */
    AIErr (*PopAppContext)(AIAppContextHandle context);
} AIContextSuite;

#define kAIUserSuite "AI User Suite"
#define kAIFilePathSuite "AI File Path Suite"
#define kAIFoldersSuite "AI Folders Suite"
#define kSPBlocksSuite "SP Blocks Suite"
#define kAIArraySuite "AI Array Suite"
#define kAIDocumentViewSuite "AI Document View Suite"
#define kAILayerListSuite "AI Layer List"
#define kAIRealBezierSuite "AI Real Bezier Suite"
#define kAIArtSetSuite "AI Art Set Suite"
#define kAIArtStyleSuite "AI Art Style Suite"
#define kAIArtStyleParserSuite "AI Art Style Parser Suite"
#define kAIAnnotatorDrawerSuite "AI Annotator Drawer Suite"
#define kAIATETextUtilSuite "AI ATE Text Util Suite"
/* These suites are acquired but none of their functions is called. */

/* Unicode String Suite. Versions 8 (2017-2020) and 9 (2021) share positions 0-30; version 9
 * inserts two functions at 31 and 32, so UTF_16 and GetAs sit two positions further on. */
#define kAIUnicodeStringSuite "AI Unicode String Suite"
#define AI_UNICODE_STRING_SUITE_COMMON                                                          \
    /* [0] Makes a string from byteLength bytes of 8-bit text in the given encoding into an    \
     *     empty holder. */                                                                     \
    AIErr (*Initialize)(AIUnicodeStringHolder * str, const char* text, ptrdiff_t byteLength,   \
                        int32_t encoding);                                                      \
    /* [1] Makes a string from UTF-16 units into an empty holder; count -1 reads up to a 0     \
     *     unit. */                                                                             \
    AIErr (*InitializeUTF16)(AIUnicodeStringHolder * str, const uint16_t* units,               \
                             ptrdiff_t count);                                                  \
    AIReservedProc reserved2;                                                                   \
    /* [3] Gives the string back; the holder is empty again. Result not used. */                \
    AIErr (*Destroy)(AIUnicodeStringHolder * str);                                              \
    AIReservedProc reserved4_15[12];                                                            \
    /* [16] The length in characters (UTF-32 code points), not UTF-16 units. */                 \
    size_t (*Length)(const AIUnicodeStringHolder* str);                                         \
    AIReservedProc reserved17_30[14];

typedef struct AIUnicodeStringSuite8 {
    AI_UNICODE_STRING_SUITE_COMMON
    AIReservedProc reserved31_33[3];
    /* [34] Borrows the UTF-16 units (valid while the string lives, not necessarily terminated);
     *      answers their count. */
    size_t (*UTF_16)(const AIUnicodeStringHolder* str, const uint16_t** units);
    /* [35] 8-bit conversion into a host-managed buffer. Not called: UTF_16 serves. */
    AIErr (*GetAs)(const AIUnicodeStringHolder* str, int32_t encoding, AIAutoBuffer* buffer,
                   size_t* length);
} AIUnicodeStringSuite8;

typedef struct AIUnicodeStringSuite9 {
    AI_UNICODE_STRING_SUITE_COMMON
    AIReservedProc reserved31_35[5];
    /* [36] As version 8's [34]. */
    size_t (*UTF_16)(const AIUnicodeStringHolder* str, const uint16_t** units);
    /* [37] As version 8's [35]. */
    AIErr (*GetAs)(const AIUnicodeStringHolder* str, int32_t encoding, AIAutoBuffer* buffer,
                   size_t* length);
} AIUnicodeStringSuite9;

/* Action Manager Suite version 5 (66 functions). */
#define kAIActionManagerSuite "AI Action Manager Suite"
typedef struct AIActionManagerSuite {
    AIReservedProc reserved0_24[25];
    /* [25] Plays a host action with a parameter block; kDialogOff shows no dialog. */
    AIErr (*PlayActionEvent)(const char* eventName, int32_t dialogStatus,
                             AIActionParamValueRef parameters);
    AIReservedProc reserved26_30[5];
    /* [31] Makes an empty parameter block. */
    AIErr (*AINewActionParamValue)(AIActionParamValueRef* value);
    /* [32] Disposes of a parameter block. */
    AIErr (*AIDeleteActionParamValue)(AIActionParamValueRef value);
    AIReservedProc reserved33_37[5];
    /* [38] Sets an integer. */
    AIErr (*AIActionSetInteger)(AIActionParamValueRef value, uint32_t key, int32_t number);
    AIReservedProc reserved39_43[5];
    /* [44] Sets an 8-bit string; the block keeps its own copy. */
    AIErr (*AIActionSetString)(AIActionParamValueRef value, uint32_t key, const char* text);
    AIReservedProc reserved45;
    /* [46] Sets a two-valued setting. */
    AIErr (*AIActionSetBoolean)(AIActionParamValueRef value, uint32_t key, AIBoolean flag);
    AIReservedProc reserved47_62[16];
    /* [63] Sets a Unicode string; the block keeps its own copy. */
    AIErr (*AIActionSetStringUS)(AIActionParamValueRef value, uint32_t key,
                                 const AIUnicodeStringHolder* text);
    AIReservedProc reserved64_65[2];
} AIActionManagerSuite;

/* Command Manager Suite version 5 (22 functions). */
#define kAICommandManagerSuite "AI Command Manager Suite"
typedef struct AICommandManagerSuite {
    AIReservedProc reserved0;
    /* [1] The identifier of a host command by its name ("compoundPath", ...). */
    AIErr (*GetCommandIDFromName)(const char* name, uint32_t* commandId);
    AIReservedProc reserved2_21[20];
} AICommandManagerSuite;

/* Document Suite. Version 16 (2017-2019) reads the setup at [10]; versions 17 (2020) and 19
 * (2021) at [11]. */
#define kAIDocumentSuite "AI Document Suite"
typedef struct AIDocumentSuite16 {
    AIReservedProc reserved0_9[10];
    /* [10] Reads the current document's setup record (56 bytes); kAINoDocumentErr with no
     *      document. */
    AIErr (*GetDocumentSetup)(AIDocumentSetup* setup);
} AIDocumentSuite16;
typedef struct AIDocumentSuite17 {
    AIReservedProc reserved0_10[11];
    /* [11] As version 16's [10]. */
    AIErr (*GetDocumentSetup)(AIDocumentSetup* setup);
} AIDocumentSuite17;
typedef AIDocumentSuite17 AIDocumentSuite19;

/* Layer Suite version 13 (40 functions). Index 0 is the top layer. */
#define kAILayerSuite "AI Layer Suite"
typedef struct AILayerSuite {
    /* [0] The number of layers. */
    AIErr (*CountLayers)(int32_t* count);
    /* [1] The layer at an index. */
    AIErr (*GetNthLayer)(int32_t index, AILayerHandle* layer);
    /* [2] The current layer, where new art goes. */
    AIErr (*GetCurrentLayer)(AILayerHandle* layer);
    /* [3] Makes a layer current. */
    AIErr (*SetCurrentLayer)(AILayerHandle layer);
    AIReservedProc reserved4_5[2];
    /* [6] Inserts a new, empty layer relative to another (kAIPlaceAbove: just above it). */
    AIErr (*InsertLayer)(AILayerHandle relative, int16_t paintOrder, AILayerHandle* layer);
    /* [7] Deletes a layer with all its art. */
    AIErr (*DeleteLayer)(AILayerHandle layer);
    /* [8] The layer's title, into an empty holder. */
    AIErr (*GetLayerTitle)(AILayerHandle layer, AIUnicodeStringHolder* title);
    /* [9] Sets the layer's title (the host keeps its own copy). */
    AIErr (*SetLayerTitle)(AILayerHandle layer, const AIUnicodeStringHolder* title);
    AIReservedProc reserved10_11[2];
    /* [12] / [13] Visible. */
    AIErr (*GetLayerVisible)(AILayerHandle layer, AIBoolean* visible);
    AIErr (*SetLayerVisible)(AILayerHandle layer, AIBoolean visible);
    AIReservedProc reserved14_15[2];
    /* [16] / [17] Editable (unlocked). */
    AIErr (*GetLayerEditable)(AILayerHandle layer, AIBoolean* editable);
    AIErr (*SetLayerEditable)(AILayerHandle layer, AIBoolean editable);
    /* [18] / [19] Printed. */
    AIErr (*GetLayerPrinted)(AILayerHandle layer, AIBoolean* printed);
    AIErr (*SetLayerPrinted)(AILayerHandle layer, AIBoolean printed);
    AIReservedProc reserved20_21[2];
    /* [22] / [23] The layer itself selected in the layers list. */
    AIErr (*GetLayerSelected)(AILayerHandle layer, AIBoolean* selected);
    AIErr (*SetLayerSelected)(AILayerHandle layer, AIBoolean selected);
    /* [24] The first layer whose title equals the given one (the out-parameter comes first). */
    AIErr (*GetLayerByTitle)(AILayerHandle* layer, const AIUnicodeStringHolder* title);
    AIReservedProc reserved25_26[2];
    /* [27] Deselects all art on the layer. */
    AIErr (*DeselectArtOnLayer)(AILayerHandle layer);
    /* [28] Selects all art on the layer (only an editable, visible layer's). */
    AIErr (*SelectArtOnLayer)(AILayerHandle layer);
    AIReservedProc reserved29_39[11];
} AILayerSuite;

/* Matching Art Suite version 7 (8 functions). */
#define kAIMatchingArtSuite "AI Matching Art Suite"
typedef struct AIMatchingArtSuite {
    /* [0] Every selected object at every level (a selected group or compound path and each
     *     object inside it), as a handle to an array that the caller frees with
     *     MdMemoryDisposeHandle. */
    AIErr (*GetSelectedArt)(AIArtHandle*** matches, int32_t* count);
    AIReservedProc reserved1_6[6];
    /* [7] Deselects everything. */
    AIErr (*DeselectAll)(void);
} AIMatchingArtSuite;

/* MdMemory Suite version 3 (6 functions). */
#define kAIMdMemorySuite "AI MdMemory Suite"
typedef struct AIMdMemorySuite {
    /* [0] Allocates a handle. Not called. */
    AIErr (*MdMemoryNewHandle)(size_t size, AIMdMemoryHandle* handle);
    /* [1] Frees a handle the host allocated for the plug-in. */
    AIErr (*MdMemoryDisposeHandle)(AIMdMemoryHandle handle);
    AIReservedProc reserved2_5[4];
} AIMdMemorySuite;

/* Menu Suite version 11 (35 functions). */
#define kAIMenuSuite "AI Menu Suite"
typedef struct AIMenuSuite {
    AIReservedProc reserved0;
    /* [1] Adds a menu item with 8-bit text to a menu group. */
    AIErr (*AddMenuItemZString)(SPPluginRef plugin, const char* name, const char* group,
                                const char* text, int32_t options, AIMenuItemHandle* item);
    AIReservedProc reserved2_15[14];
    /* [16] Sets or clears the item's check mark. */
    AIErr (*CheckItem)(AIMenuItemHandle item, AIBoolean checked);
    AIReservedProc reserved17_33[17];
    /* [34] Runs a host command as if chosen from its menu. */
    AIErr (*InvokeMenuAction)(uint32_t commandId);
} AIMenuSuite;

/* Panel Flyout Menu Suite version 2. */
#define kAIPanelFlyoutMenuSuite "AI Panel Flyout Menu Suite"
typedef struct AIPanelFlyoutMenuSuite {
    /* [0] Makes an empty flyout menu. */
    AIErr (*Create)(AIPanelFlyoutMenuRef* menu);
    /* [1] Destroys it. */
    AIErr (*Destroy)(AIPanelFlyoutMenuRef menu);
    AIReservedProc reserved2;
    /* [3] Appends an item (the menu keeps its own copy of the text). */
    AIErr (*AppendItem)(AIPanelFlyoutMenuRef menu, uint32_t itemId,
                        const AIUnicodeStringHolder* text);
    AIReservedProc reserved4_9[6];
    /* [10] Sets an item's mark (kAIPanelFlyoutMenuItemMark_...). */
    AIErr (*SetItemMark)(AIPanelFlyoutMenuRef menu, uint32_t itemId, uint32_t mark);
    /* [11] Reads an item's mark. */
    AIErr (*GetItemMark)(AIPanelFlyoutMenuRef menu, uint32_t itemId, uint32_t* mark);
} AIPanelFlyoutMenuSuite;

/* Panel callbacks, registered in this order. */
typedef void (*AIPanelFlyoutMenuProc)(AIPanelRef panel, uint32_t itemId);
typedef void (*AIPanelVisibilityChangedProc)(AIPanelRef panel, AIBoolean isShown);
typedef void (*AIPanelSizeChangedProc)(AIPanelRef panel);
typedef void (*AIPanelStateChangedProc)(AIPanelRef panel, int16_t newState);
typedef void (*AIPanelClosedByUserProc)(AIPanelRef panel);

#define kAIPanelSuite "AI Panel Suite"
/* The panel functions that both versions share, positions 0 to 5. */
#define AI_PANEL_SUITE_COMMON                                                                  \
    /* [0] Makes a panel; the host gives it a platform window. */                              \
    AIErr (*Create)(SPPluginRef plugin, const AIUnicodeStringHolder* id,                       \
                    const AIUnicodeStringHolder* title, int16_t stateCount,                    \
                    const AISize* minSize, AIBoolean isResizable, AIPanelFlyoutMenuRef menu,   \
                    void* userData, AIPanelRef* panel);                                        \
    /* [1] Destroys the panel and its platform window. */                                      \
    AIErr (*Destroy)(AIPanelRef panel);                                                        \
    /* [2] The panel's platform window (null when the host gives none). */                     \
    AIErr (*GetPlatformWindow)(AIPanelRef panel, AIPlatformWindow* window);                    \
    /* [3] Shows or hides the panel. */                                                        \
    AIErr (*Show)(AIPanelRef panel, AIBoolean show);                                           \
    /* [4] Whether the panel is shown. */                                                      \
    AIErr (*IsShown)(AIPanelRef panel, AIBoolean* shown);                                      \
    /* [5] The user data given at creation. */                                                 \
    AIErr (*GetUserData)(AIPanelRef panel, void** userData);

/* The panel functions that sit one position further on in version 4. */
#define AI_PANEL_SUITE_SIZES_AND_CALLBACKS                                                     \
    /* [16 | 17] Sets the preferred size. */                                                   \
    AIErr (*SetPreferredSizes)(AIPanelRef panel, const AISize* size);                          \
    /* [17 | 18] Sets the minimum, preferred, constrained and maximum sizes. */                \
    AIErr (*SetSizes)(AIPanelRef panel, const AISize* minSize, const AISize* preferredSize,    \
                      const AISize* constrainedSize, const AISize* maxSize);                   \
    /* [18 | 19] Sets the panel's size. */                                                     \
    AIErr (*SetSize)(AIPanelRef panel, const AISize* size);                                    \
    AIReservedProc reservedSizes[9];                                                           \
    /* [28 | 29] The panel's flyout menu. */                                                   \
    AIErr (*GetFlyoutMenu)(AIPanelRef panel, AIPanelFlyoutMenuRef* menu);                      \
    AIReservedProc reservedFlyout[4];                                                          \
    /* [33 | 34] .. [37 | 38] The five callbacks. */                                           \
    AIErr (*SetFlyoutMenuProc)(AIPanelRef panel, AIPanelFlyoutMenuProc proc);                  \
    AIErr (*SetVisibilityChangedNotifyProc)(AIPanelRef panel, AIPanelVisibilityChangedProc proc); \
    AIErr (*SetSizeChangedNotifyProc)(AIPanelRef panel, AIPanelSizeChangedProc proc);          \
    AIErr (*SetStateChangedNotifyProc)(AIPanelRef panel, AIPanelStateChangedProc proc);        \
    AIErr (*SetClosedByUserNotifyProc)(AIPanelRef panel, AIPanelClosedByUserProc proc);

/* Version 3 (the 2017 and 2018 hosts). */
typedef struct AIPanelSuite3 {
    AI_PANEL_SUITE_COMMON
    AIReservedProc reserved6_15[10];
    AI_PANEL_SUITE_SIZES_AND_CALLBACKS
} AIPanelSuite3;

/* Version 4 (2019 to 2021): one function more among positions 6 to 16. */
typedef struct AIPanelSuite4 {
    AI_PANEL_SUITE_COMMON
    AIReservedProc reserved6_16[11];
    AI_PANEL_SUITE_SIZES_AND_CALLBACKS
} AIPanelSuite4;

/* Path Suite version 12 (29 functions). */
#define kAIPathSuite "AI Path Suite"
typedef struct AIPathSuite {
    /* [0] The number of segments (anchors) of a path. */
    AIErr (*GetPathSegmentCount)(AIArtHandle path, int16_t* count);
    /* [1] SetPathSegmentCount: truncates or extends the path. Never called. */
    AIReservedProc SetPathSegmentCount;
    /* [2] `count` anchors from index `first` into the caller's records. */
    AIErr (*GetPathSegments)(AIArtHandle path, int16_t first, int16_t count,
                             AIPathSegment* segments);
    AIReservedProc reserved3_5[3];
    /* [6] Whether the path is closed. */
    AIErr (*GetPathClosed)(AIArtHandle path, AIBoolean* closed);
    AIReservedProc reserved7_10[4];
    /* [11] Sets the selection state of one segment (kAISegmentNotSelected ...). */
    AIErr (*SetPathSegmentSelected)(AIArtHandle path, int16_t segment, int16_t state);
    AIReservedProc reserved12_15[4];
    /* [16] The cubic that starts at a segment. What the last index gives is documented
     *      ambiguously: read only indices followed by another anchor through it. */
    AIErr (*GetPathBezier)(AIArtHandle path, int16_t segment, AIRealBezier* bezier);
    AIReservedProc reserved17_28[12];
} AIPathSuite;

/* Path Style Suite versions 13 (2017, 2018) and 14 (2019-2021): GetPathStyle's parameters differ,
 * SetPathStyle is the same. 27 functions. */
#define kAIPathStyleSuite "AI Path Style Suite"
typedef struct AIPathStyleSuite {
    /* [0] GetPathStyle. Not called (its parameters differ between the versions). */
    AIReservedProc GetPathStyle;
    /* [1] Gives path art a style: the host reads the whole record. */
    AIErr (*SetPathStyle)(AIArtHandle path, const AIPathStyle* style);
    AIReservedProc reserved2_26[25];
} AIPathStyleSuite;
typedef AIPathStyleSuite AIPathStyleSuite13;
typedef AIPathStyleSuite AIPathStyleSuite14;

/* Shape Construction Suite version 8 (22 functions; a later host may append one). */
#define kAIShapeConstructionSuite "AI Shape Construction Suite"
typedef struct AIShapeConstructionSuite {
    AIReservedProc reserved0_5[6];
    /* [6] A closed rectangle path in the current layer, on top. */
    AIErr (*NewRect)(AIReal top, AIReal left, AIReal bottom, AIReal right, AIBoolean reversed,
                     AIArtHandle* rect);
    AIReservedProc reserved7_18[12];
    /* [19] An elliptical pie around a centre, width by height, turned by rotation, from the start
     *      angle to the end angle. */
    AIErr (*NewEllipticalPie)(AIRealPoint centre, AIReal width, AIReal height, AIReal rotation,
                              AIReal startAngle, AIReal endAngle, AIBoolean reversed,
                              AIArtHandle* pie);
    /* [20] A straight two-point open path, in the current layer, on top. */
    AIErr (*NewLinePoint)(const AIRealPoint* start, const AIRealPoint* end, AIArtHandle* line);
    AIReservedProc reserved21;
} AIShapeConstructionSuite;

/* Text Frame Suite version 4 (26 functions). */
#define kAITextFrameSuite "AI Text Frame Suite"
typedef struct AITextFrameSuite {
    /* [0] New empty point text at an anchor, placed by paintOrder relative to prep. */
    AIErr (*NewPointText)(int16_t paintOrder, AIArtHandle prep, int32_t orientation,
                          AIRealPoint anchor, AIArtHandle* textFrame);
    AIReservedProc reserved1_12[12];
    /* [13] The text range of a text frame; the caller releases it (ATE TextRange Suite). */
    AIErr (*GetATETextRange)(AIArtHandle textFrame, ATETextRangeRef* range);
    AIReservedProc reserved14_25[12];
} AITextFrameSuite;

/* ATE TextRange Suite version 1 (53 functions). */
#define kATETextRangeSuite "ATE TextRange Suite"
typedef struct ATETextRangeSuite {
    AIReservedProc reserved0;
    /* [1] Releases a range. */
    void (*Release)(ATETextRangeRef range);
    AIReservedProc reserved2_39[38];
    /* [40] Inserts UTF-16 text after the range; length -1 reads up to a 0 unit. Answers the
     *      text engine's own code, 0 on success. */
    int32_t (*InsertAfter_AsUnicode)(ATETextRangeRef range, const uint16_t* text, int32_t length);
    AIReservedProc reserved41_52[12];
} ATETextRangeSuite;

/* Art Suite versions 19 (2017), 20 (2018-2020), 21 (2021): positions 0-73 are the same in all
 * three; the plug-in calls none beyond 13, and the table is declared up to 73. */
#define kAIArtSuite "AI Art Suite"
typedef struct AIArtSuite {
    /* [0] New art of a type, placed by paintOrder relative to prep. Not called. */
    AIErr (*NewArt)(int16_t type, int16_t paintOrder, AIArtHandle prep, AIArtHandle* art);
    /* [1] Deletes art (a container with its contents). */
    AIErr (*DisposeArt)(AIArtHandle art);
    AIReservedProc reserved2_3[2];
    /* [4] The group art that holds a layer's objects; a null layer means the current layer. */
    AIErr (*GetFirstArtOfLayer)(AILayerHandle layer, AIArtHandle* art);
    AIReservedProc reserved5;
    /* [6] The art's type (kAIPathArt, ...). */
    AIErr (*GetArtType)(AIArtHandle art, int16_t* type);
    AIReservedProc reserved7_8[2];
    /* [9] The container of an object (a layer's own group for top-level art). */
    AIErr (*GetArtParent)(AIArtHandle art, AIArtHandle* parent);
    /* [10] The first child of a group or compound path (null when it has none). */
    AIErr (*GetArtFirstChild)(AIArtHandle art, AIArtHandle* child);
    /* [11] The next sibling in paint order (null after the last). */
    AIErr (*GetArtSibling)(AIArtHandle art, AIArtHandle* sibling);
    AIReservedProc reserved12;
    /* [13] The art's geometric bounds. */
    AIErr (*GetArtBounds)(AIArtHandle art, AIRealRect* bounds);
    AIReservedProc reserved14_73[60];
} AIArtSuite;
typedef AIArtSuite AIArtSuite19;
typedef AIArtSuite AIArtSuite20;
typedef AIArtSuite AIArtSuite21;

/* The text engine's suites that are acquired, in the order the plug-in asks for them:
 * kATESuiteNames[i]. The TextRange suite is among them. */
#define kATESuiteCount 87

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TARNIS_AI_HOST_H */
