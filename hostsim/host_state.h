// Everything the host keeps while it runs a plug-in, and the helpers that every suite function
// uses: the current Host, serve() around each call, handle lookups that fail with a host code.
#ifndef TARNIS_HOSTSIM_HOST_STATE_H
#define TARNIS_HOSTSIM_HOST_STATE_H

#include <windows.h>

#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

#include "ai_host.h"
#include "document.h"
#include "host.h"
#include "registry.h"
#include "suite_catalogue.h"
#include "win32_owners.h"

// The host objects behind the opaque handles of ai_host.h.
struct SPPlugin {
    std::string name;  // as the plug-in named itself
};
struct SPAccess {};
struct AINotifier {
    hostsim::Notifier notifier;
};
struct AIAppContext {};
// What a string holder (AIUnicodeStringHolder) points to.
struct AIUnicodeStringObject {
    std::u16string units;
};
struct AIMenuItem {
    hostsim::MenuItem item;
};
struct AIPanelFlyoutMenu {
    std::vector<hostsim::FlyoutItem> items;
};
struct AIPanel {
    hostsim::PanelInfo info;  // its window and flyout items are filled when asked
    AIPanelFlyoutMenuRef flyout = nullptr;
    AIPanelFlyoutMenuProc onFlyout = nullptr;
    AIPanelVisibilityChangedProc onVisibilityChanged = nullptr;
    AIPanelSizeChangedProc onSizeChanged = nullptr;
    AIPanelStateChangedProc onStateChanged = nullptr;
    AIPanelClosedByUserProc onClosedByUser = nullptr;
    hostsim::UniqueWindow window;
};
struct AIActionParamValue {
    std::map<uint32_t, std::variant<std::u16string, std::string, bool, int32_t>> values;
};
struct ATETextRange {
    AIArtHandle textFrame;
};

namespace hostsim {

// A call that cannot be served: its host code, and whether a correct plug-in could have made it
// (no document open) or not (a null out pointer, an unknown handle), in which case it is a fault.
struct HostError {
    AIErr code;
    std::string fault;  // empty when the call is not a fault
};

// A call given a handle that a failed getter left behind (see FaultMode): what it was given.
struct PoisonedHandle {
    std::string what;
};

// Fault mode: the host calls of one command made to fail one at a time, and the poison that a
// failed getter leaves in its out-parameters.
//
// Poison handles lie in an address range that is never a real pointer nor a handle id, each one
// remembering the call that left it; the art array left by a failed GetSelectedArt is real memory
// of the host holding poison art handles, so reading it does not crash the host, and its count
// matches it.
class FaultMode {
public:
    // Counting starts; the failingCall-th fault point from now fails (0: none fails).
    void arm(int failingCall);
    void disarm() { counting_ = false; }
    // Counts a fault point; true when this one is made to fail.
    bool failsNow(const char* suite, const char* call);
    // A press of a panel button: only the calls the plug-in makes while its panel handles the
    // button's WM_COMMAND are the command's. The messages around it (activation, focus, painting,
    // a modal loop's messages to the panel) come in a number that depends on the windows' state,
    // and the calls the plug-in makes for them are not counted.
    void startPress() { pressing_ = true; }
    void endPress() {
        pressing_ = false;
        panelMessages_.clear();
    }
    void enterPanelMessage(UINT message) { panelMessages_.push_back(message); }
    void leavePanelMessage() {
        if (!panelMessages_.empty()) panelMessages_.pop_back();
    }
    const std::vector<std::string>& points() const { return points_; }
    const std::optional<std::string>& injected() const { return injected_; }

    void* poison(const std::string& origin);
    bool isPoison(const void* handle) const;
    // Throws PoisonedHandle for a poison handle; does nothing for any other.
    void refuse(const void* handle, const char* what) const;
    AIArtHandle** poisonArtArray(const std::string& origin);

private:
    bool inCommand() const {
        return !pressing_ || (panelMessages_.size() == 1 && panelMessages_[0] == WM_COMMAND);
    }

    bool counting_ = false;
    bool pressing_ = false;
    std::vector<UINT> panelMessages_;
    int failingCall_ = 0;
    std::vector<std::string> points_;
    std::optional<std::string> injected_;
    std::map<uintptr_t, std::string> origins_;
    uintptr_t nextPoison_ = 0;
    std::vector<AIArtHandle> poisonArt_;
    AIArtHandle* poisonArtFirst_ = nullptr;
};

// The host's string objects. A destroyed one keeps its address until the host goes, so that the
// address is never handed out again and a holder still pointing at it is told apart from one
// pointing at a live string.
class HostStrings {
public:
    AIUnicodeStringObject* make(std::u16string units);
    // The live string at that address; a HostError fault for a destroyed or unknown one.
    AIUnicodeStringObject& live(const AIUnicodeStringObject* object) const;
    void destroy(const AIUnicodeStringObject* object);  // fails as live() does
    int liveCount() const { return static_cast<int>(live_.size()); }

private:
    std::map<const AIUnicodeStringObject*, std::unique_ptr<AIUnicodeStringObject>> live_;
    std::map<const AIUnicodeStringObject*, std::unique_ptr<AIUnicodeStringObject>> destroyed_;
};

// Where a piece of art sits: its list and index, so that it can be removed or replaced.
struct ArtPlace {
    Layer* layer = nullptr;
    std::vector<Art>* siblings = nullptr;  // the layer's art or a parent's children
    size_t index = 0;
    Art* parent = nullptr;  // null for top-level art
    Art& art() const { return (*siblings)[index]; }
};

// An array of art handles handed out by GetSelectedArt: the handle the plug-in gets is &first.
struct ArtArray {
    std::vector<AIArtHandle> items;
    AIArtHandle* first = nullptr;
};

// The modal save dialogs of a run and the scripted answers for them (save_dialog.cpp).
struct SaveDialogs {
    std::deque<std::optional<std::string>> answers;
    std::optional<std::string> lastProposedName, lastProposedFolder;
    int shown = 0;
    std::vector<HWND>
        answered;  // dialogs already answered, so a re-activation is not answered again
    UniqueHook hook;
};

class Host::State {
public:
    explicit State(int year);
    ~State();
    static State& current();  // the one live Host's state

    // --- fault counting --------------------------------------------------------------------
    AIErr unimplementedCall(size_t stub);
    void checkAcquired(const char* suite, const char* call);
    // The handle as the host sees it: a poison one is refused and counted.
    void refusePoison(const void* handle, const char* what) const {
        faultMode.refuse(handle, what);
    }
    void badCall(std::string what) { counters.badCalls.push_back(std::move(what)); }
    void refreshLiveCounts();

    // --- messages ----------------------------------------------------------------------------
    AIErr sendMessage(const char* caller, const char* selector, void* message);
    SPMessageData header();

    // --- handles -----------------------------------------------------------------------------
    // The open document, every layer and object in it with its handle; throws
    // HostError(kAINoDocumentErr) without one.
    Document& doc();
    // The document was changed other than through the calls below (a reference to it handed
    // out, art rebuilt in place): the next doc() gives new objects their handles and finds every
    // object's place again.
    void documentChanged() { placesStale = true; }
    AILayerHandle handleOf(Layer& layer);
    AIArtHandle handleOf(Art& art);  // art in the document
    Layer& layer(AILayerHandle handle);
    int layerIndex(AILayerHandle handle);
    Layer& currentLayer();
    ArtPlace art(AIArtHandle handle);  // art of the document (a layer's group art is refused)
    Layer* layerOfGroup(AIArtHandle handle);  // the layer whose group art this is, or null
    // Every handle of a layer or art object that goes away, with everything inside it: a later
    // use of one is a fault of its own.
    void retire(const Layer& layer);
    void retire(const Art& art);
    // Takes the art out of the document and retires its handles.
    void dispose(const ArtPlace& place);
    // The text of the live string in a holder; a fault for a null, empty or stale holder.
    const std::u16string& readString(const AIUnicodeStringHolder* holder);
    // Puts a new string into an empty holder; a fault for a null or filled one.
    void fillString(AIUnicodeStringHolder* holder, std::u16string units);
    AIPanel& panel(AIPanelRef handle);
    AIPanelFlyoutMenu& flyout(AIPanelFlyoutMenuRef handle);
    AIPanel* panelById(const std::u16string& id);
    Art& addArtOnTop(Art art);  // on the current layer, refused when it is locked or hidden

    // --- panels (suites_ui.cpp) -------------------------------------------------------------
    void showPanel(AIPanel& panel, bool show);
    void closePanelByUser(AIPanel& panel);
    void destroyPanel(AIPanelRef handle);
    void destroyAllPanels();
    // Fault mode: the panel's messages pass through the host first while a button is pressed,
    // so that the host knows which message the plug-in is handling (see FaultMode::startPress).
    void watchPanelMessages(HWND window);
    void unwatchPanelMessages(HWND window);
    WNDPROC watchedProcedure = nullptr;  // the plug-in's procedure while watched

    int year;
    Counters counters;
    SuiteServer suites;
    SPBasicSuite basic;

    UniqueModule module;
    PluginMainProc pluginMain = nullptr;
    SPPlugin plugin;
    void* globals = nullptr;

    Registry<AINotifier> notifiers;
    Registry<AIMenuItem> menuItems;
    AIMenuItem foreignMenuItem;  // the handle sent for a menu item the plug-in never made
    SPAccess accessRecord;
    int accessReferences = 0;
    Registry<AIAppContext> contexts;
    HostStrings strings;
    Registry<AIPanelFlyoutMenu> flyouts;
    Registry<AIPanel> panels;
    bool givesPlatformWindow = true;
    std::set<std::string> failingPanelCalls;  // test hook: these Panel Suite calls fail
    Registry<ArtArray> artArrays;
    Registry<AIActionParamValue> parameterBlocks;
    Registry<ATETextRange> textRanges;

    std::optional<Document> document;
    uint32_t nextId = 1;
    std::set<uint32_t> retiredIds;      // handles of disposed art and deleted layers
    std::set<uint32_t> selectedLayers;  // the layers list's own selection (SetLayerSelected)

    SaveDialogs dialogs;
    std::vector<MessageBoxShown> messageBoxes;
    FaultMode faultMode;

private:
    // Where an object sits: at `index` in the art of the layer whose id is `container`, or in
    // the children of the object whose id it is. Nested objects name their parent, not a path,
    // so that removing an object moves only its later siblings.
    struct ArtSlot {
        uint32_t container = 0;
        bool onLayer = false;
        size_t index = 0;
    };

    void assignIds();
    void indexArt(std::vector<Art>& list, uint32_t container, bool onLayer);
    Layer* layerById(uint32_t id);
    // The place the index gives for an id, checked against the object found there: null when
    // the id is not indexed or the document no longer has that object there.
    std::optional<ArtPlace> placeOf(uint32_t id);

    // Every object of the document by its id. Kept up to date by the calls that change the
    // document's structure; anything else calls documentChanged() and doc() reads it again.
    std::unordered_map<uint32_t, ArtSlot> places;
    bool placesStale = true;
};

// Counts the fault of the exception being handled, when it is one, and answers its host code.
AIErr failedCall(Host::State& host, const char* suite, const char* call) noexcept;

// --- Poison for the out-parameters of a getter made to fail -----------------------------------

// Counts, flags and other small integers: true as a flag, a count that reads far past anything
// real (and yet ends), a type that is no art type.
constexpr int16_t kPoisonInt16 = 0x5A5A;
constexpr int32_t kPoisonInt32 = 0x5A5A;
constexpr uint32_t kPoisonId = 0x5A5A5A5A;  // a command id, a menu mark

// Records of segments to poison: the array GetPathSegments fills.
struct SegmentsOut {
    AIPathSegment* segments;
    int16_t count;
};

void poisonOut(Host::State& host, const std::string& origin, AIArtHandle*** array);
void poisonOut(Host::State& host, const std::string& origin, AIUnicodeStringHolder* holder);
void poisonOut(Host::State& host, const std::string& origin, int16_t* value);
void poisonOut(Host::State& host, const std::string& origin, int32_t* value);
void poisonOut(Host::State& host, const std::string& origin, uint32_t* value);
void poisonOut(Host::State& host, const std::string& origin, AIRealRect* rect);
void poisonOut(Host::State& host, const std::string& origin, AIRealBezier* bezier);
void poisonOut(Host::State& host, const std::string& origin, AIDocumentSetup* setup);
void poisonOut(Host::State& host, const std::string& origin, SegmentsOut segments);
// Any opaque handle: a layer, art, text range, parameter block, app context, panel, window ...
template <typename Handle>
void poisonOut(Host::State& host, const std::string& origin, Handle** handle) {
    if (handle) *handle = static_cast<Handle*>(host.faultMode.poison(origin));
}

// The out-parameters of a getter, named to serve() so that a call made to fail fills them with
// poison.
template <typename... Out>
struct Outs {
    std::tuple<Out...> outs;
};
template <typename... Out>
Outs<Out...> outs(Out... out) {
    return {std::tuple<Out...>(out...)};
}

// Runs one suite function: counts a call made without the suite acquired, makes the call fail
// when fault mode says so (doing nothing, and filling its out-parameters with poison), and turns
// a HostError or any other exception into a code, so that nothing is thrown back into the
// plug-in. Every function served this way is a fault point.
template <typename... Out, typename Body>
AIErr serve(const char* suite, const char* call, Outs<Out...> outParameters, Body&& body) noexcept {
    Host::State& host = Host::State::current();
    try {
        host.checkAcquired(suite, call);
        if (host.faultMode.failsNow(suite, call)) {
            const std::string origin = std::string(suite) + " " + call;
            std::apply([&](auto... out) { (poisonOut(host, origin, out), ...); },
                       outParameters.outs);
            return kInjectedFaultErr;
        }
        return body(host);
    } catch (...) {
        return failedCall(host, suite, call);
    }
}

// serve() for a function without out-parameters.
template <typename Body>
AIErr serve(const char* suite, const char* call, Body&& body) noexcept {
    return serve(suite, call, Outs<>{}, std::forward<Body>(body));
}

// serve() for a function that answers something other than a host code and has no way to say it
// failed (a length, nothing at all): it is no fault point. `failed` when the call fails.
template <typename Result, typename Body>
Result serveAs(const char* suite, const char* call, Result failed, Body&& body) noexcept {
    Host::State& host = Host::State::current();
    try {
        host.checkAcquired(suite, call);
        return body(host);
    } catch (...) {
        failedCall(host, suite, call);
        return failed;
    }
}

// serve() for a function of the text engine, which answers its own codes (0 success): a fault
// point that answers `failed` when made to fail.
template <typename Body>
int32_t serveOwnCode(const char* suite, const char* call, int32_t failed, Body&& body) noexcept {
    Host::State& host = Host::State::current();
    try {
        host.checkAcquired(suite, call);
        if (host.faultMode.failsNow(suite, call)) return failed;
        return body(host);
    } catch (...) {
        failedCall(host, suite, call);
        return failed;
    }
}

// The place an "out" argument points to; a null one is a fault.
template <typename T>
T& out(T* pointer) {
    if (!pointer) throw HostError{kAIBadParameterErr, "null out argument"};
    return *pointer;
}

inline void require(bool condition, const char* fault) {
    if (!condition) throw HostError{kAIBadParameterErr, fault};
}

// Panel window procedure and installation of the save dialog hook.
void registerPanelWindowClass();
HWND createPanelWindow(const std::u16string& title, AISize clientSize, AIPanel* panel);
LRESULT CALLBACK panelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void installSaveDialogHook(SaveDialogs& dialogs);

// Runs a host command by its identifier (suites_actions.cpp).
AIErr invokeHostCommand(Host::State& host, uint32_t commandId);

// Text conversions through the system's code pages.
std::u16string fromCodePage(const char* text, ptrdiff_t byteLength, unsigned codePage);

}  // namespace hostsim

#endif
