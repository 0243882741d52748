/*
 * The host application's plug-in interface, as this project uses it.
 *
 * This is our own declaration of the host's binary interface: the message records that reach
 * PluginMain, the basic suite, and every named suite the plug-in acquires, each as a table of
 * function pointers in position order. A position that the host fixes for a suite version is kept
 * here (the Panel Suite's shift between versions 3 and 4, the Document Suite's between 16 and
 * 17/19); every other function sits in this project's own order, given once, in this file. The
 * host simulator serves exactly these tables and the plug-in calls exactly these positions.
 *
 * Conventions for every entry:
 *  - All calls happen on the host's main thread, inside a call from the host.
 *  - Every function answers an AIErr: 0 is success, anything else is a host error code.
 *  - "out" arguments are written only on success.
 *  - Host strings (AIUnicodeStringRef) are owned by whoever made them: the caller disposes of every
 *    string it made or received from a "Get" (Unicode String Suite, position 3).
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
typedef int32_t AIBool; /* 0 false, anything else true */

/* Four-character codes, the characters' bytes in big-endian order: 'ABCD' = 0x41424344. */
#define AI_FOURCC(a, b, c, d) \
    ((int32_t)(((uint32_t)(a) << 24) | ((uint32_t)(b) << 16) | ((uint32_t)(c) << 8) | (uint32_t)(d)))

enum {
    kAINoErr = 0,
    kAIOutOfMemoryErr = AI_FOURCC('!', 'M', 'E', 'M'),   /* the plug-in's own: no memory */
    kAIUnhandledMsgErr = AI_FOURCC('!', 'M', 'S', 'G'),  /* the plug-in's own: not handled */
    kSPSuiteNotFoundErr = AI_FOURCC('S', '!', 'F', 'd'), /* host: no such suite or version */
    kAIBadParameterErr = AI_FOURCC('P', 'A', 'R', 'M'),  /* host: a bad argument */
    kAINoSuchObjectErr = AI_FOURCC('!', 'O', 'B', 'J'),  /* host: no such layer, art or item */
    kAINoDocumentErr = AI_FOURCC('D', 'O', 'C', '?'),    /* host: no document open */
    kAIUnimplementedErr = AI_FOURCC('!', 'I', 'M', 'P')  /* host: position not served */
};

/* Opaque handles. */
typedef struct SPPlugin* SPPluginRef;
typedef struct SPAccess* SPAccessRef;
typedef struct AINotifier* AINotifierHandle;
typedef struct AIAppContext* AIAppContextHandle;
typedef struct AIUnicodeString* AIUnicodeStringRef;
typedef struct AIMenuItem* AIMenuItemHandle;
typedef struct AIPanel* AIPanelRef;
typedef struct AIPanelFlyoutMenu* AIPanelFlyoutMenuRef;
typedef struct AILayer* AILayerHandle;
typedef struct AIArt* AIArtHandle;
typedef struct AIActionParamValue* AIActionParamValueRef;
typedef struct ATETextRange* ATETextRangeRef;
typedef void* AIMdMemoryHandle; /* memory the host allocated and the plug-in frees */
typedef void* AIPlatformWindow; /* an HWND on Windows */

typedef struct AIRealPoint {
    double h; /* x */
    double v; /* y */
} AIRealPoint;

typedef struct AIRealRect {
    double left, top, right, bottom;
} AIRealRect;

/* One cubic segment: p0 start anchor, p1 control leaving p0, p2 control entering p3, p3 end. */
typedef struct AIRealBezier {
    AIRealPoint p0, p1, p2, p3;
} AIRealBezier;

typedef struct AISize {
    double width, height;
} AISize;

/* Four-colour value; the components are passed as 0..100. */
typedef struct AICMYKColor {
    double cyan, magenta, yellow, black;
} AICMYKColor;

/* The path style record. Fields not set by a caller keep the values of aiDefaultPathStyle(). */
typedef struct AIPathStyle {
    AIBool fillPaint;
    AICMYKColor fillColor;
    AIBool strokePaint;
    AICMYKColor strokeColor;
    double strokeWidth; /* points */
    double miterLimit;  /* host default 4 */
    int32_t lineCap;    /* 0 butt, 1 round, 2 square */
    int32_t lineJoin;   /* 0 miter, 1 round, 2 bevel */
    int32_t dashCount;  /* 0: a solid stroke */
} AIPathStyle;

/* The leading values of the document setup record. */
typedef struct AIDocumentSetup {
    double width;  /* page width, points */
    double height; /* page height, points */
} AIDocumentSetup;

/* Art types as GetArtType reports them. */
enum {
    kAIUnknownArt = 0,
    kAIGroupArt = 1,
    kAIPathArt = 2,
    kAICompoundPathArt = 3,
    kAITextFrameArt = 9
};

/* Layer placement for InsertLayer: above (in front of) the reference layer. */
enum { kAIPlaceAbove = 1, kAIPlaceBelow = 2 };

/* Text encodings of the Unicode String Suite. */
enum {
    kAIPlatformEncoding = 0, /* the system's ANSI code page (936 on the users' machines) */
    kAIUTF8Encoding = 53
};

/* ---------------------------------------------------------------------------------------------
 * Messages. Every message begins with SPMessageData.
 * ------------------------------------------------------------------------------------------- */

struct SPBasicSuite;

typedef struct SPMessageData {
    int32_t SPCheck;            /* kSPValidSPMessageData */
    SPPluginRef self;           /* the plug-in's host reference */
    void* globals;              /* kept by the host between calls; the plug-in's to use */
    struct SPBasicSuite* basic; /* through which every other suite is acquired and released */
} SPMessageData;

enum { kSPValidSPMessageData = AI_FOURCC('S', 'P', 'C', 'K') };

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
 * Suites. Positions are given as [n]; unused positions are reserved slots that the host fills with
 * a function that fails with kAIUnimplementedErr (and the simulator counts such a call as a fault).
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

#define kAIUnicodeStringSuite "AI Unicode String Suite"
typedef struct AIUnicodeStringSuite {
    /* [0] Makes a host string from byteLength bytes of 8-bit text in the given encoding
     *     (kAIPlatformEncoding: the system's ANSI code page). */
    AIErr (*Initialize)(AIUnicodeStringRef* out, const char* text, int32_t byteLength,
                        int32_t encoding);
    /* [1] Makes a host string from UTF-16 units; count -1 reads up to a 0 unit. */
    AIErr (*InitializeUTF16)(AIUnicodeStringRef* out, const uint16_t* units, int32_t count);
    /* [2] The string's UTF-16 units (no terminator counted); valid while the string lives. */
    AIErr (*GetUTF16)(AIUnicodeStringRef string, const uint16_t** units, int32_t* count);
    /* [3] Disposes of a host string. */
    AIErr (*Dispose)(AIUnicodeStringRef string);
    /* [4] Converts units [from, end) of the string to 8-bit text in the given encoding, writing at
     *     most bufferSize bytes including a terminating 0; *length gets the text's length without
     *     the terminator. Fails with kAIBadParameterErr when the buffer is too small. */
    AIErr (*GetAs)(AIUnicodeStringRef string, int32_t from, int32_t encoding, char* buffer,
                   int32_t bufferSize, int32_t* length);
} AIUnicodeStringSuite;

#define kAIActionManagerSuite "AI Action Manager Suite"
typedef struct AIActionManagerSuite {
    /* [0] Makes an empty action parameter block. */
    AIErr (*NewActionParamValue)(AIActionParamValueRef* out);
    /* [1] Disposes of a parameter block. */
    AIErr (*DeleteActionParamValue)(AIActionParamValueRef value);
    /* [2] Sets a Unicode string; the block keeps its own copy. */
    AIErr (*SetUnicodeString)(AIActionParamValueRef value, int32_t key, AIUnicodeStringRef text);
    /* [3] Sets an 8-bit string; the block keeps its own copy. */
    AIErr (*SetString)(AIActionParamValueRef value, int32_t key, const char* text);
    /* [4] Sets a two-valued setting. */
    AIErr (*SetBoolean)(AIActionParamValueRef value, int32_t key, AIBool flag);
    /* [5] Plays a host action with the block; dialogMode 3 shows no dialog. */
    AIErr (*PlayActionEvent)(const char* eventName, int32_t dialogMode,
                             AIActionParamValueRef parameters);
} AIActionManagerSuite;

#define kAICommandManagerSuite "AI Command Manager Suite"
typedef struct AICommandManagerSuite {
    /* [0] The identifier of a host command by its name ("compoundPath", ...). */
    AIErr (*GetCommandIDFromName)(const char* name, int32_t* commandId);
} AICommandManagerSuite;

#define kAIDocumentSuite "AI Document Suite"
/* Version 16. */
typedef struct AIDocumentSuite16 {
    AIReservedProc reserved0_9[10];
    /* [10] Reads the current document's setup record; kAINoDocumentErr with no document. */
    AIErr (*GetDocumentSetup)(AIDocumentSetup* setup);
} AIDocumentSuite16;
/* Versions 17 and 19: one function more before the setup read. */
typedef struct AIDocumentSuite17 {
    AIReservedProc reserved0_10[11];
    /* [11] As version 16's [10]. */
    AIErr (*GetDocumentSetup)(AIDocumentSetup* setup);
} AIDocumentSuite17;

#define kAILayerSuite "AI Layer Suite"
typedef struct AILayerSuite {
    /* [0] The number of layers. Index 0 is the top layer. */
    AIErr (*CountLayers)(int32_t* count);
    /* [1] The layer at an index. */
    AIErr (*GetNthLayer)(int32_t index, AILayerHandle* layer);
    /* [2] The current layer, where new art goes. */
    AIErr (*GetCurrentLayer)(AILayerHandle* layer);
    /* [3] Makes a layer current. */
    AIErr (*SetCurrentLayer)(AILayerHandle layer);
    /* [4] The first layer whose title equals the given one; kAINoSuchObjectErr and *layer = null
     *     when there is none. */
    AIErr (*GetLayerByTitle)(AILayerHandle* layer, AIUnicodeStringRef title);
    /* [5] Inserts a new, empty layer relative to another (kAIPlaceAbove: just above it). */
    AIErr (*InsertLayer)(AILayerHandle relative, int16_t placement, AILayerHandle* layer);
    /* [6] Deletes a layer with all its art. */
    AIErr (*DeleteLayer)(AILayerHandle layer);
    /* [7] The layer's title as a new host string, which the caller disposes of. */
    AIErr (*GetLayerTitle)(AILayerHandle layer, AIUnicodeStringRef* title);
    /* [8] Sets the layer's title (the host keeps its own copy). */
    AIErr (*SetLayerTitle)(AILayerHandle layer, AIUnicodeStringRef title);
    /* [9] Editable (unlocked) on or off. */
    AIErr (*SetLayerEditable)(AILayerHandle layer, AIBool editable);
    /* [10] Printable on or off. */
    AIErr (*SetLayerPrintable)(AILayerHandle layer, AIBool printable);
    /* [11] Visible on or off. */
    AIErr (*SetLayerVisible)(AILayerHandle layer, AIBool visible);
    /* [12] Selects all art on the layer (the layer must be editable and visible). */
    AIErr (*SelectArtOnLayer)(AILayerHandle layer);
    /* [13] Deselects all art on the layer. */
    AIErr (*DeselectArtOnLayer)(AILayerHandle layer);
    /* [14] Marks the layer itself selected or not in the layers list. */
    AIErr (*SetLayerSelected)(AILayerHandle layer, AIBool selected);
} AILayerSuite;

#define kAIMatchingArtSuite "AI Matching Art Suite"
typedef struct AIMatchingArtSuite {
    /* [0] The selected art of the document, top-level objects in paint order (bottom first), as
     *     host memory that the caller frees with the MdMemory Suite. *matches is null and *count 0
     *     when nothing is selected. */
    AIErr (*GetSelectedArt)(AIArtHandle*** matches, int32_t* count);
    /* [1] Deselects everything. */
    AIErr (*DeselectAll)(void);
} AIMatchingArtSuite;

#define kAIMdMemorySuite "AI MdMemory Suite"
typedef struct AIMdMemorySuite {
    /* [0] Frees memory the host allocated for the plug-in. */
    AIErr (*MdMemoryDisposeHandle)(AIMdMemoryHandle handle);
} AIMdMemorySuite;

#define kAIMenuSuite "AI Menu Suite"
typedef struct AIMenuSuite {
    AIReservedProc reserved0;
    /* [1] Adds a menu item with 8-bit text to a menu group. */
    AIErr (*AddMenuItem)(SPPluginRef plugin, const char* name, const char* group,
                         const char* text, int32_t options, AIMenuItemHandle* item);
    AIReservedProc reserved2_15[14];
    /* [16] Sets or clears the item's check mark. */
    AIErr (*CheckItem)(AIMenuItemHandle item, AIBool checked);
    /* [17] Runs a host command as if chosen from its menu. */
    AIErr (*InvokeCommand)(int32_t commandId);
} AIMenuSuite;

#define kAIPanelFlyoutMenuSuite "AI Panel Flyout Menu Suite"
typedef struct AIPanelFlyoutMenuSuite {
    /* [0] Makes an empty flyout menu. */
    AIErr (*Create)(AIPanelFlyoutMenuRef* menu);
    /* [1] Destroys it. */
    AIErr (*Destroy)(AIPanelFlyoutMenuRef menu);
    AIReservedProc reserved2;
    /* [3] Appends an item (the menu keeps its own copy of the text). */
    AIErr (*AppendItem)(AIPanelFlyoutMenuRef menu, uint32_t itemId, AIUnicodeStringRef text);
    AIReservedProc reserved4_9[6];
    /* [10] Sets or clears an item's check mark. */
    AIErr (*SetItemMark)(AIPanelFlyoutMenuRef menu, uint32_t itemId, AIBool marked);
    /* [11] Reads an item's check mark. */
    AIErr (*GetItemMark)(AIPanelFlyoutMenuRef menu, uint32_t itemId, AIBool* marked);
} AIPanelFlyoutMenuSuite;

/* Panel callbacks, registered in this order. */
typedef void (*AIPanelFlyoutMenuProc)(AIPanelRef panel, uint32_t itemId);
typedef void (*AIPanelVisibilityChangedProc)(AIPanelRef panel, AIBool isShown);
typedef void (*AIPanelSizeChangedProc)(AIPanelRef panel);
typedef void (*AIPanelStateChangedProc)(AIPanelRef panel, int16_t newState);
typedef void (*AIPanelClosedByUserProc)(AIPanelRef panel);

#define kAIPanelSuite "AI Panel Suite"
/* The panel functions that both versions share, positions 0 to 5. */
#define AI_PANEL_SUITE_COMMON                                                                 \
    /* [0] Makes a panel; the host gives it a platform window. */                             \
    AIErr (*Create)(SPPluginRef plugin, AIUnicodeStringRef id, AIUnicodeStringRef title,      \
                    int16_t stateCount, AISize minSize, AIBool isResizable,                   \
                    AIPanelFlyoutMenuRef menu, void* userData, AIPanelRef* panel);            \
    /* [1] Destroys the panel and its platform window. */                                     \
    AIErr (*Destroy)(AIPanelRef panel);                                                       \
    /* [2] The panel's platform window (null when the host gives none). */                    \
    AIErr (*GetPlatformWindow)(AIPanelRef panel, AIPlatformWindow* window);                   \
    /* [3] Shows or hides the panel. */                                                       \
    AIErr (*Show)(AIPanelRef panel, AIBool show);                                             \
    /* [4] Whether the panel is shown. */                                                     \
    AIErr (*IsShown)(AIPanelRef panel, AIBool* shown);                                        \
    /* [5] The user data given at creation. */                                                \
    AIErr (*GetUserData)(AIPanelRef panel, void** userData);

/* The panel functions that sit one position further on in version 4. */
#define AI_PANEL_SUITE_SIZES_AND_CALLBACKS                                                    \
    /* [16 | 17] Sets the preferred size. */                                                  \
    AIErr (*SetPreferredSizes)(AIPanelRef panel, AISize size);                                \
    /* [17 | 18] Sets the minimum, preferred, constrained and maximum sizes. */               \
    AIErr (*SetSizes)(AIPanelRef panel, AISize minSize, AISize preferredSize,                 \
                      AISize constrainedSize, AISize maxSize);                                \
    /* [18 | 19] Sets the preferred size of the unconstrained state. */                       \
    AIErr (*SetPreferredUnconstrainedSize)(AIPanelRef panel, AISize size);                    \
    AIReservedProc reservedSizes[9];                                                          \
    /* [28 | 29] The panel's flyout menu. */                                                  \
    AIErr (*GetFlyoutMenu)(AIPanelRef panel, AIPanelFlyoutMenuRef* menu);                     \
    AIReservedProc reservedFlyout[4];                                                         \
    /* [33 | 34] .. [37 | 38] The five callbacks. */                                          \
    AIErr (*SetFlyoutMenuProc)(AIPanelRef panel, AIPanelFlyoutMenuProc proc);                 \
    AIErr (*SetVisibilityChangedNotifyProc)(AIPanelRef panel, AIPanelVisibilityChangedProc proc); \
    AIErr (*SetSizeChangedNotifyProc)(AIPanelRef panel, AIPanelSizeChangedProc proc);         \
    AIErr (*SetStateChangedNotifyProc)(AIPanelRef panel, AIPanelStateChangedProc proc);       \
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

#define kAIPathSuite "AI Path Suite"
typedef struct AIPathSuite {
    /* [0] The number of segments (anchors) of a path. */
    AIErr (*GetPathSegmentCount)(AIArtHandle path, int16_t* count);
    /* [1] The cubic from anchor n to anchor n + 1; for the last anchor of a closed path, the
     *     closing cubic back to anchor 0. kAIBadParameterErr for the last anchor of an open
     *     path and for an index out of range. */
    AIErr (*GetPathBezier)(AIArtHandle path, int16_t segment, AIRealBezier* bezier);
    /* [2] Selects or deselects one segment of a path. */
    AIErr (*SetPathSegmentSelected)(AIArtHandle path, int16_t segment, AIBool selected);
    /* [3] Whether the path is closed. */
    AIErr (*GetPathClosed)(AIArtHandle path, AIBool* closed);
} AIPathSuite;

#define kAIPathStyleSuite "AI Path Style Suite"
typedef struct AIPathStyleSuite {
    /* [0] Gives path art a style (the whole record). */
    AIErr (*SetPathStyle)(AIArtHandle path, const AIPathStyle* style);
} AIPathStyleSuite;

#define kAIShapeConstructionSuite "AI Shape Construction Suite"
typedef struct AIShapeConstructionSuite {
    /* [0] A straight two-point open path, in the current layer, on top. */
    AIErr (*NewPointPointLine)(AIRealPoint from, AIRealPoint to, AIArtHandle* line);
    /* [1] A closed rectangle path (four anchors) in the current layer, on top. */
    AIErr (*NewRect)(double top, double left, double bottom, double right, AIBool reversed,
                     AIArtHandle* rect);
    /* [2] An elliptical pie around a centre, width by height, turned by rotation, from the
     *     start angle to the end angle (radians); 0 to 2 pi gives a closed ellipse. */
    AIErr (*NewEllipticalPie)(AIRealPoint centre, double width, double height, double rotation,
                              double startAngle, double endAngle, AIBool reversed,
                              AIArtHandle* pie);
} AIShapeConstructionSuite;

#define kAITextFrameSuite "AI Text Frame Suite"
typedef struct AITextFrameSuite {
    /* [0] New empty point text at an anchor, placed by paintOrder relative to prep. */
    AIErr (*NewPointText)(int16_t paintOrder, AIArtHandle prep, int32_t orientation,
                          AIRealPoint anchor, AIArtHandle* textFrame);
    /* [1] The text range of a text frame; release it with the ATE TextRange Suite. */
    AIErr (*GetATETextRange)(AIArtHandle textFrame, ATETextRangeRef* range);
} AITextFrameSuite;

#define kATETextRangeSuite "ATE TextRange Suite"
typedef struct ATETextRangeSuite {
    /* [0] Inserts UTF-16 text after the range; length -1 reads up to a 0 unit. */
    AIErr (*InsertAfter)(ATETextRangeRef range, const uint16_t* text, int32_t length);
    /* [1] Releases a range. */
    AIErr (*Release)(ATETextRangeRef range);
} ATETextRangeSuite;

#define kAIArtSuite "AI Art Suite"
typedef struct AIArtSuite {
    /* [0] The art's type (kAIPathArt, ...). */
    AIErr (*GetArtType)(AIArtHandle art, int16_t* type);
    /* [1] The art's geometric bounds. */
    AIErr (*GetArtBounds)(AIArtHandle art, AIRealRect* bounds);
    /* [2] Deletes art (with its children). */
    AIErr (*DisposeArt)(AIArtHandle art);
    /* [3] The group art that holds a layer's objects; a null layer means the current layer. */
    AIErr (*GetFirstArtOfLayer)(AILayerHandle layer, AIArtHandle* art);
    /* [4] The first child of a group or compound path (null when it has none). */
    AIErr (*GetArtFirstChild)(AIArtHandle art, AIArtHandle* child);
    /* [5] The next sibling in paint order (null after the last). */
    AIErr (*GetArtSibling)(AIArtHandle art, AIArtHandle* sibling);
} AIArtSuite;

/* The text engine's suites that are acquired but not called, in the order the plug-in asks for
 * them: kATESuiteNames[i]. The TextRange suite is among them. */
#define kATESuiteCount 87

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TARNIS_AI_HOST_H */
