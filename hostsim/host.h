// The host simulator: a stand-in for the host application that loads the plug-in module and drives
// it through PluginMain, menu messages, panel callbacks and real window messages, serving every
// suite table of plugin/host/ai_host.h for one release year.
//
// One Host at a time, on one thread: the suite tables are plain C function pointers, so their
// functions find the Host through one current-Host pointer set by the constructor.
//
// Semantics the host decides (the plug-in relies on none of them beyond what is written here):
//  - New art (shapes, point text) goes on top of the current layer and is not selected; a current
//    layer that is locked or hidden refuses new art (kAIBadParameterErr).
//  - SelectArtOnLayer selects the layer's art only when the layer is editable and visible;
//    otherwise it selects nothing and answers 0. A selected group or compound path has all its
//    contents selected with it.
//  - GetSelectedArt lists every selected object at every level, as the host does: a selected
//    container and then each object inside it. The order: bottom layer first; within a layer the
//    objects in paint order (bottom first), depth first, each container just before its contents.
//  - DisposeArt of a group or compound path disposes of its contents too; DeleteLayer disposes of
//    the layer's art. Any later call with one of those handles is a fault (use after dispose).
//  - InsertLayer makes a new layer titled "Layer n", editable, printable and visible; it does not
//    become current.
//  - The "compoundPath" command joins the selected paths of the current layer into one compound
//    path, put where the topmost of them was, painted with the bottom one's style, and selected.
//  - NewPointText puts the text on top of the current layer, or of the layer whose group art is
//    given as prep; paintOrder and orientation are not looked at. New text is 12 pt Helvetica.
//  - GetArtFirstChild and GetArtSibling walk children in paint order, bottom first, as the
//    document lists them. GetArtParent of top-level art is its layer's group art.
//  - GetPathSegments gives the anchors. GetPathBezier gives the cubic from anchor j to anchor
//    j + 1; at the last index it does what the host's header documents, which is NOT the closing
//    cubic: for an open path it wraps round to the first anchor, for a closed path it gives four
//    equal points (the last anchor). Path calls on art that is not a path, and indices out of
//    range, answer kAIBadParameterErr without counting a fault (a plug-in may read art without
//    testing its type). Segment selection is checked but not modelled.
//  - Colours cross on the host's 0..1 scale; the document keeps them as percentages (Cmyk,
//    0..100). SetPathStyle reads the whole record and counts as a fault a record that was not
//    initialised as the host's initialiser does (see suites_path.cpp).
//  - Host strings live in holders: a holder to be filled must be empty, a string is given back
//    once, a string is read only through a holder that holds a live one; strings not given back
//    by the end of a run are faults.
//  - NewEllipticalPie serves the full turn only (end - start = 2 pi): the closed 4-anchor ellipse.
//  - The panel visibility callback runs whenever the panel's shown state changes: through
//    Panel Show as well as through the host's own close.
//  - A panel button can be pressed only while its panel is shown.
//  - "adobe_saveDocumentAs" always writes a PDF (whatever the name's extension), and the PDF holds
//    what the sheet prints: the visible and printable layers only. The SVG picture shows the same.
//  - A save dialog that opens with no scripted answer is cancelled and counted as a fault; so is
//    a save dialog still open a while after its answer (the answer was refused).
//  - A message box (the operator told why a command stopped) is recorded with its caption, text
//    and owner, and answered OK. One not owned by a panel's window is a fault: in the host it can
//    open behind the main window and block it unseen. Any other modal dialog box is a fault and
//    is closed.
//
// Fault mode (armFaults): every suite function that answers an error code is a fault point;
// functions that answer nothing or a length cannot fail and are not. The nth fault point after
// armFaults() answers kInjectedFaultErr and does nothing else; when it is a getter, its
// out-parameters are filled with poison: handles that the host recognises (any later call given
// one is refused and counted as "a handle used after a failed getter"), NaN for coordinates and
// sizes, 0x5A5A for counts, flags and art types. AcquireSuite and ReleaseSuite of the basic suite
// are fault points too (without poison). During a panel button's press only the calls made while
// the plug-in handles the button's WM_COMMAND count: the messages around it (activation, focus,
// painting, a modal loop's messages to the panel) come in numbers that depend on the windows'
// state, so the calls made for them would not number the command's calls the same way twice.
#ifndef TARNIS_HOSTSIM_HOST_H
#define TARNIS_HOSTSIM_HOST_H

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai_host.h"
#include "document.h"

// The window handle type as <windows.h> declares it, without including it here.
struct HWND__;
typedef HWND__* HWND;

namespace hostsim {

// The answer of PlayActionEvent when the document cannot be written (folder missing, file locked).
constexpr AIErr kFileWriteErr = AI_FOURCC('!', 'F', 'I', 'L');
// The answer for a layer, art object, panel, menu or flyout item, command or action that the host
// does not know (GetLayerByTitle finds no layer, an unknown command name, ...).
constexpr AIErr kNoSuchObjectErr = AI_FOURCC('!', 'O', 'B', 'J');
// The answer of a call that fault mode makes fail: what a host out of memory answers.
constexpr AIErr kInjectedFaultErr = kAIOutOfMemoryErr;

struct SuiteUse {
    int acquires = 0;
    int releases = 0;
};

// What the plug-in did that a correct plug-in never does. A run is clean when faults() is empty
// after the plug-in has shut down.
struct Counters {
    std::map<std::string, SuiteUse> suites;       // by suite name
    std::vector<std::string> unimplementedCalls;  // "AI Layer Suite v13 [20]"
    std::vector<std::string> unacquiredCalls;     // "AI Layer Suite CountLayers"
    std::vector<std::string> badCalls;  // unknown handles, released-too-often suites, dialogs
    // Calls given a handle that a failed getter left behind: "AI Art Suite GetArtType: art handle
    // from the failed AI Layer Suite GetNthLayer".
    std::vector<std::string> poisonedHandleUses;
    // Host objects the plug-in made and has not given back yet.
    int liveStrings = 0, liveArrays = 0, liveTextRanges = 0, liveParameterBlocks = 0,
        openContexts = 0;

    // Every fault, one per line; empty when clean. Unbalanced acquires and releases and live
    // objects count too, so ask at the end of a run.
    std::string faults() const;
};

// A message box the plug-in showed: the operator told why a command stopped.
struct MessageBoxShown {
    std::string caption, text;  // UTF-8
    bool ownedByPanel = false;  // its owner is a panel's window
};

struct Notifier {
    std::string name, type;
};

struct MenuItem {
    std::string name, group, text;
    bool checked = false;
};

struct FlyoutItem {
    uint32_t id = 0;
    std::u16string text;
    bool marked = false;  // mark != kAIPanelFlyoutMenuItemMark_NONE
    uint32_t mark = kAIPanelFlyoutMenuItemMark_NONE;
};

struct PanelInfo {
    std::u16string id, title;
    int16_t stateCount = 0;
    AISize minSize{};
    bool resizable = false;
    bool shown = false;
    void* userData = nullptr;
    HWND window = nullptr;  // null after it was destroyed, or when the host gives none
    AISize preferred{}, min{}, constrained{}, max{};
    AISize size{};           // from SetSize
    AISize unconstrained{};  // the same as size, under the name it had before

    std::vector<FlyoutItem> flyoutItems;  // of the panel's flyout menu
};

class Host {
public:
    explicit Host(int year);  // serves exactly that release year's suite versions
    ~Host();                  // unloads the module and destroys what is left of its panels
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    int year() const;

    // --- The module --------------------------------------------------------------------------
    // LoadLibrary, then checks the property list (resource "PIPL" 16000, language 2057) and the
    // entry point it names. False, with the reason, when anything is missing or wrong.
    bool load(const std::string& path, std::string* why = nullptr);
    bool loaded() const;

    // A plain SPMessageData message; the globals slot goes in and comes back.
    AIErr send(const char* caller, const char* selector);
    AIErr startup();   // "SP Interface" / "Startup"
    AIErr shutdown();  // "SP Interface" / "Shutdown"
    AIErr about();     // "SP Interface" / "About"
    AIErr unload();    // "SP Access" / "Unload"
    AIErr reload();    // "SP Access" / "Reload"
    // "AI Notifier" / "AI Notify" with that notifier type (and the plug-in's notifier of that
    // type as handle, when it registered one).
    AIErr notify(const char* type);
    // "AI Menu" / "AI Go" with the handle of the item of that name; an unknown name sends a handle
    // the plug-in never made.
    AIErr chooseMenuItem(const std::string& name);

    void* globals() const;  // the globals slot the host keeps for the plug-in
    const Counters& counters() const;
    std::string faults() const { return counters().faults(); }
    std::map<std::string, int> heldSuites() const;   // suites acquired more often than released
    void failAcquire(const std::string& suiteName);  // test hook: acquiring it fails

    // The basic suite and the plug-in reference, for tests that call suites themselves.
    const SPBasicSuite* basicSuite() const;
    SPPluginRef pluginRef() const;

    // --- What the plug-in registered ---------------------------------------------------------
    std::string pluginName() const;
    std::vector<Notifier> notifiers() const;
    std::vector<MenuItem> menuItems() const;
    int accessReferences() const;

    // --- Panels -------------------------------------------------------------------------------
    std::vector<PanelInfo> panels() const;
    int flyoutMenusAlive() const;
    // The host's own close button: hides the panel, runs the visibility callback (false) and the
    // closed-by-user callback.
    void closePanelByUser(const std::u16string& panelId);
    void chooseFlyoutItem(const std::u16string& panelId, uint32_t itemId);
    void changePanelState(const std::u16string& panelId, int16_t state);
    // Clicks the child "BUTTON" with that text for real (BM_CLICK, so WM_COMMAND reaches the
    // panel window). False when there is no such button or the panel is hidden.
    bool clickPanelButton(const std::u16string& panelId, const std::string& text);
    // Test hook: false makes a host that gives panels no platform window. Set before start-up.
    void setGivesPlatformWindow(bool gives);
    // Test hook: the Panel Suite call of that name ("SetClosedByUserNotifyProc", ...) answers
    // kAIBadParameterErr.
    void failPanelCall(const std::string& call);

    // --- Modal save dialogs, answered through a CBT hook on this thread (needs a display) -----
    // Queues the answer for the next save dialog: the text typed into its name box and Save, or
    // nullopt for Cancel; an empty text presses Save on the name the dialog proposed.
    void answerSaveDialogWith(std::optional<std::string> fileName);
    int pendingDialogAnswers() const;
    std::optional<std::string> lastProposedFileName() const;  // the name box when it opened
    std::optional<std::string> lastProposedFolder() const;    // the folder it opened in
    int saveDialogsShown() const;
    void dropDialogAnswers();  // forgets the answers no dialog has taken

    // --- Message boxes, answered OK through the same hook ------------------------------------
    const std::vector<MessageBoxShown>& messageBoxes() const;

    // --- Fault mode ---------------------------------------------------------------------------
    // Counting of fault points starts; the failingCall-th from now fails (0: none, only count).
    void armFaults(int failingCall);
    void disarmFaults();  // stops counting; what was counted stays readable
    // Each fault point counted since armFaults, as "AI Layer Suite GetNthLayer".
    const std::vector<std::string>& faultPoints() const;
    // The fault point that was made to fail, if one was.
    std::optional<std::string> injectedFault() const;

    // --- The document -------------------------------------------------------------------------
    Document& document();  // the open document; throws std::logic_error when there is none
    const Document& document() const;
    void setDocument(Document document);
    bool hasDocument() const;
    void closeDocument();

    class State;  // everything the suites see; private to the simulator

private:
    std::unique_ptr<State> state_;
};

// Under a display without a window manager (Xvfb), Wine waits up to 2 s for each managed window
// it hides: every dialog or message box closed costs that much. A program that answers hundreds
// of them makes its windows unmanaged, an option Wine reads for the program (by its file name)
// when the process makes its first window: call this before that.
void unmanagedWindowsForThisProgram();

// The outputs of a run.
std::string writeSheetSvg(const Document& document);
// Writes the PDF of the document to a path (UTF-8); false when the file cannot be written.
bool writeDocumentPdf(const Document& document, const std::string& path);

}  // namespace hostsim

#endif
