// Everything the host keeps while it runs a plug-in: the loaded module, the open document and
// every handle handed out, found again through lookups that fail with a host code. The rooms it
// keeps: fault_mode.h (failing calls on purpose, and the poison they leave), art_index.h (the
// handles of layers and art), host_strings.h, save_dialog.h (the dialogs answered from the
// script), and serve.h (what runs around every suite call).
#ifndef TARNIS_HOSTSIM_HOST_STATE_H
#define TARNIS_HOSTSIM_HOST_STATE_H

#include <windows.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ai_host.h"
#include "art_index.h"
#include "document.h"
#include "fault_mode.h"
#include "handles.h"
#include "host.h"
#include "host_error.h"
#include "host_strings.h"
#include "registry.h"
#include "save_dialog.h"
#include "suite_catalogue.h"
#include "win32_owners.h"

namespace hostsim {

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
    void documentChanged() { artIndex.markStale(); }
    AILayerHandle handleOf(Layer& layer);
    AIArtHandle handleOf(Art& art);  // art in the document
    Layer& layer(AILayerHandle handle);
    int layerIndex(AILayerHandle handle);
    Layer& currentLayer();
    ArtPlace art(AIArtHandle handle);  // art of the document (a layer's group art is refused)
    Layer* layerOfGroup(AIArtHandle handle);       // the layer whose group art this is, or null
    uint32_t newId() { return artIndex.newId(); }  // for a layer or object made by the host
    // Every handle of a layer that goes away, with everything on it: a later use of one is a
    // fault of its own.
    void retire(const Layer& layer);
    // Takes the art out of the document and retires its handles.
    void dispose(const ArtPlace& place) { artIndex.erase(place); }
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

    // --- what the host keeps ---------------------------------------------------------------
    int year;
    Counters counters;
    FaultMode faultMode;
    SuiteServer suites;
    SPBasicSuite basic;

    // The plug-in.
    UniqueModule module;
    PluginMainProc pluginMain = nullptr;
    SPPlugin plugin;
    void* globals = nullptr;

    // The objects behind the handles the plug-in holds.
    Registry<AINotifier> notifiers;
    Registry<AIMenuItem> menuItems;
    AIMenuItem foreignMenuItem;  // the handle sent for a menu item the plug-in never made
    SPAccess accessRecord;
    int accessReferences = 0;
    Registry<AIAppContext> contexts;
    HostStrings strings{faultMode};
    Registry<AIPanelFlyoutMenu> flyouts;
    Registry<AIPanel> panels;
    bool givesPlatformWindow = true;
    std::set<std::string> failingPanelCalls;  // test hook: these Panel Suite calls fail
    Registry<ArtArray> artArrays;
    Registry<AIActionParamValue> parameterBlocks;
    Registry<ATETextRange> textRanges;

    // The open document; its layers' and art's handles are kept by artIndex.
    std::optional<Document> document;
    std::set<uint32_t> selectedLayers;  // the layers list's own selection (SetLayerSelected)

    // The dialogs the plug-in opened.
    SaveDialogs dialogs;
    std::vector<MessageBoxShown> messageBoxes;

private:
    ArtIndex artIndex;  // the handles of the document's layers and art
};

// The panel window procedure.
void registerPanelWindowClass();
HWND createPanelWindow(const std::u16string& title, AISize clientSize, AIPanel* panel);
LRESULT CALLBACK panelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Runs a host command by its identifier (suites_actions.cpp).
AIErr invokeHostCommand(Host::State& host, uint32_t commandId);

// Text conversions through the system's code pages.
std::u16string fromCodePage(const char* text, ptrdiff_t byteLength, unsigned codePage);

}  // namespace hostsim

#endif
