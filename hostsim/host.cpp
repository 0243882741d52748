// The public face of the simulator: loading the module, sending it messages, and what tests read
// back. The suites themselves live in the suites_*.cpp files.
#include "host.h"

#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "host_state.h"
#include "pipl.h"

namespace hostsim {
namespace {

// Copies the PIPL resource out of the loaded module. LockResource gives a pointer into the
// module's own image, valid only while the module stays loaded, so the caller gets a copy.
// FindResourceExW is asked for one exact language; nullopt covers a missing resource as well as
// one that cannot be loaded.
std::optional<std::vector<uint8_t>> piplBytes(HMODULE module) {
    HRSRC resource =
        FindResourceExW(module, L"PIPL", MAKEINTRESOURCEW(kPiplResourceId), kPiplLanguage);
    if (!resource) return std::nullopt;
    HGLOBAL loaded = LoadResource(module, resource);
    const auto* data = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    if (!data) return std::nullopt;
    return std::vector<uint8_t>(data, data + SizeofResource(module, resource));
}

// Lets load() give its reason and refuse in a single return statement. A null why is allowed: the
// reason is then dropped.
bool fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

// Formats what is in the struct and measures nothing itself, so the live object counts are as old
// as the last refresh; Host::counters() refreshes them first. A suite with 3 acquires and 2
// releases gives a line, one with 2 and 2 gives none.
std::string Counters::faults() const {
    std::ostringstream text;
    for (const auto& [name, use] : suites) {
        if (use.acquires != use.releases) {
            text << name << ": acquired " << use.acquires << " times, released " << use.releases
                 << " times\n";
        }
    }
    for (const std::string& call : unimplementedCalls) text << "unimplemented: " << call << "\n";
    for (const std::string& call : unacquiredCalls) text << "suite not acquired: " << call << "\n";
    for (const std::string& call : badCalls) text << "bad call: " << call << "\n";
    for (const std::string& call : poisonedHandleUses)
        text << "handle used after a failed getter: " << call << "\n";
    const std::pair<const char*, int> live[] = {
        {"host strings not disposed of", liveStrings},
        {"art arrays not freed", liveArrays},
        {"text ranges not released", liveTextRanges},
        {"action parameter blocks not disposed of", liveParameterBlocks},
        {"app contexts not closed", openContexts},
    };
    for (const auto& [what, count] : live) {
        if (count != 0) text << count << " " << what << "\n";
    }
    return text.str();
}

Host::Host(int year) : state_(std::make_unique<State>(year)) {}
// Defined here, where State is a complete type: the header only declares it, and unique_ptr cannot
// delete an incomplete type.
Host::~Host() = default;

int Host::year() const {
    return state_->year;
}

// The checks run in order of dependence: library, resource, parsed resource, then the export that
// the resource names. state_ is touched only after the last one, so a refused load leaves loaded()
// false and can be tried again. The entry point is not called here; the plug-in gets its first
// message from startup() or another sender.
bool Host::load(const std::string& path, std::string* why) {
    if (state_->module) return fail(why, "a module is loaded already");
    // The path is UTF-8. Going through a wide string keeps characters that the ANSI code page does
    // not have.
    const std::wstring widePath = std::filesystem::u8path(path).wstring();
    UniqueModule module(LoadLibraryW(widePath.c_str()));
    if (!module) return fail(why, "LoadLibrary failed, error " + std::to_string(GetLastError()));
    std::optional<std::vector<uint8_t>> bytes = piplBytes(module.get());
    if (!bytes) return fail(why, "no PIPL resource 16000 in language 2057");
    std::string piplError;
    std::optional<PiplInfo> pipl = parsePipl(*bytes, &piplError);
    if (!pipl) return fail(why, "bad PIPL resource: " + piplError);
    auto entry = GetProcAddress(module.get(), pipl->entryPoint.c_str());
    if (!entry) return fail(why, "no export named " + pipl->entryPoint);
    // The cast goes through void* because GetProcAddress gives a generic function pointer, and
    // compilers can warn about a direct cast between unrelated function types.
    state_->pluginMain = reinterpret_cast<PluginMainProc>(reinterpret_cast<void*>(entry));
    state_->module = std::move(module);
    return true;
}

bool Host::loaded() const {
    return static_cast<bool>(state_->module);
}

// Each message gets a fresh header holding the current globals; sendMessage() stores what the
// plug-in left there, so the next message carries it on.
AIErr Host::send(const char* caller, const char* selector) {
    SPMessageData message = state_->header();
    return state_->sendMessage(caller, selector, &message);
}

AIErr Host::startup() {
    return send(kSPInterfaceCaller, kSPStartupSelector);
}
AIErr Host::shutdown() {
    return send(kSPInterfaceCaller, kSPShutdownSelector);
}
AIErr Host::about() {
    return send(kSPInterfaceCaller, kSPAboutSelector);
}
AIErr Host::unload() {
    return send(kSPAccessCaller, kSPUnloadSelector);
}
AIErr Host::reload() {
    return send(kSPAccessCaller, kSPReloadSelector);
}

// The loop does not stop at a match, so with two notifiers of the same type the later one in the
// list is sent. With none, the message still goes out, with a null handle.
AIErr Host::notify(const char* type) {
    AINotifierHandle handle = nullptr;
    for (const auto& notifier : state_->notifiers) {
        if (notifier->notifier.type == type) handle = notifier.get();
    }
    // The header must stay the first member of the message: sendMessage() gets a void pointer and
    // reads the globals back through it as an SPMessageData.
    AINotifierMessage message{state_->header(), handle, type, nullptr};
    return state_->sendMessage(kAINotifierCaller, kAINotifySelector, &message);
}

AIErr Host::chooseMenuItem(const std::string& name) {
    // Starts from an item that is a real object but is not in menuItems, so an unknown name still
    // sends a handle that can be compared or read.
    AIMenuItemHandle handle = &state_->foreignMenuItem;
    for (const auto& item : state_->menuItems) {
        if (item->item.name == name) handle = item.get();
    }
    AIMenuMessage message{state_->header(), handle};
    return state_->sendMessage(kAIMenuCaller, kAIGoMenuItemSelector, &message);
}

void* Host::globals() const {
    return state_->globals;
}

// Refreshes the live counts before handing out the reference. The caller sees later faults through
// that same reference, but the live counts move only when counters() is called again.
const Counters& Host::counters() const {
    state_->refreshLiveCounts();
    return state_->counters;
}

std::map<std::string, int> Host::heldSuites() const {
    std::map<std::string, int> held;
    for (const auto& [name, use] : state_->counters.suites) {
        // A suite acquired 3 times and released 2 times is listed with 1; a balanced one is left
        // out.
        if (use.acquires != use.releases) held[name] = use.acquires - use.releases;
    }
    return held;
}

void Host::failAcquire(const std::string& suiteName) {
    state_->suites.failAcquire(suiteName);
}
const SPBasicSuite* Host::basicSuite() const {
    return &state_->basic;
}
SPPluginRef Host::pluginRef() const {
    return &state_->plugin;
}
std::string Host::pluginName() const {
    return state_->plugin.name;
}

// Gives copies, so the result stays usable after the plug-in changes its registrations.
std::vector<Notifier> Host::notifiers() const {
    std::vector<Notifier> result;
    for (const auto& notifier : state_->notifiers) result.push_back(notifier->notifier);
    return result;
}

std::vector<MenuItem> Host::menuItems() const {
    std::vector<MenuItem> result;
    for (const auto& item : state_->menuItems) result.push_back(item->item);
    return result;
}

int Host::accessReferences() const {
    return state_->accessReferences;
}

std::vector<PanelInfo> Host::panels() const {
    std::vector<PanelInfo> result;
    for (const auto& panel : state_->panels) {
        // Works on a copy: the window and flyout items are filled in for the caller, and the
        // stored info is left without them. When no menu is found for the panel, the item list
        // stays empty.
        PanelInfo info = panel->info;
        info.window = panel->window.get();
        if (AIPanelFlyoutMenu* flyout = state_->flyouts.find(panel->flyout)) {
            info.flyoutItems = flyout->items;
        }
        result.push_back(info);
    }
    return result;
}

int Host::flyoutMenusAlive() const {
    return state_->flyouts.size();
}

void Host::closePanelByUser(const std::u16string& panelId) {
    AIPanel* panel = state_->panelById(panelId);
    if (!panel) return;
    // Through the window when there is one, as the close button does, so the plug-in's window
    // procedure sees WM_CLOSE first.
    if (panel->window) {
        // SendMessageW returns only after the window procedure has handled the message, so the
        // effects of closing are visible to the caller at once.
        SendMessageW(panel->window.get(), WM_CLOSE, 0, 0);
    } else {
        state_->closePanelByUser(*panel);
    }
}

// An unknown panel or one without a callback is passed over silently. The item id goes to the
// plug-in unchecked, so a test can also send one that is not in the menu.
void Host::chooseFlyoutItem(const std::u16string& panelId, uint32_t itemId) {
    AIPanel* panel = state_->panelById(panelId);
    if (panel && panel->onFlyout) panel->onFlyout(panel, itemId);
}

void Host::changePanelState(const std::u16string& panelId, int16_t state) {
    AIPanel* panel = state_->panelById(panelId);
    if (panel && panel->onStateChanged) panel->onStateChanged(panel, state);
}

namespace {

// Travels through the LPARAM of EnumChildWindows: the wanted text goes in, the matching window
// comes out.
struct ButtonSearch {
    std::string text;
    HWND found = nullptr;
};

BOOL CALLBACK matchButton(HWND child, LPARAM search) {
    auto* wanted = reinterpret_cast<ButtonSearch*>(search);
    char className[16] = {}, text[256] = {};
    // Both buffers cut long strings, leaving room for the final zero: a button text of 256
    // characters or more is seen as its first 255 and does not match its full text.
    GetClassNameA(child, className, sizeof className);
    GetWindowTextA(child, text, sizeof text);
    // Class names are compared without regard to case, as Windows treats them, so "BUTTON" matches
    // too. The text must match exactly.
    if (_stricmp(className, "Button") == 0 && wanted->text == text) {
        wanted->found = child;
        // FALSE ends the enumeration, so the first match wins. EnumChildWindows then returns FALSE
        // as well, which is why clickPanelButton() tests found and not that result.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

bool Host::clickPanelButton(const std::u16string& panelId, const std::string& text) {
    AIPanel* panel = state_->panelById(panelId);
    if (!panel || !panel->window || !panel->info.shown) return false;
    ButtonSearch search{text};
    EnumChildWindows(panel->window.get(), matchButton, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return false;
    // Kept in a local because the click runs plug-in code that may change or destroy the panel;
    // after it, only this handle is used.
    HWND window = panel->window.get();
    state_->watchPanelMessages(window);
    // Returns when the button's command is finished, including any modal dialog it opens. Answers
    // for such dialogs must therefore be queued before the click.
    SendMessageW(search.found, BM_CLICK, 0, 0);
    state_->unwatchPanelMessages(window);
    return true;
}

void Host::failPanelCall(const std::string& call) {
    state_->failingPanelCalls.insert(call);
}

void Host::setGivesPlatformWindow(bool gives) {
    state_->givesPlatformWindow = gives;
}

void Host::answerSaveDialogWith(std::optional<std::string> fileName) {
    state_->dialogs.answers.push_back(std::move(fileName));
}

int Host::pendingDialogAnswers() const {
    return static_cast<int>(state_->dialogs.answers.size());
}

std::optional<std::string> Host::lastProposedFileName() const {
    return state_->dialogs.lastProposedName;
}

std::optional<std::string> Host::lastProposedFolder() const {
    return state_->dialogs.lastProposedFolder;
}

int Host::saveDialogsShown() const {
    return state_->dialogs.shown;
}

void Host::dropDialogAnswers() {
    state_->dialogs.answers.clear();
}

const std::vector<MessageBoxShown>& Host::messageBoxes() const {
    return state_->messageBoxes;
}

void Host::armFaults(int failingCall) {
    state_->faultMode.arm(failingCall);
}

void Host::disarmFaults() {
    state_->faultMode.disarm();
}

const std::vector<std::string>& Host::faultPoints() const {
    return state_->faultMode.points();
}

std::optional<std::string> Host::injectedFault() const {
    return state_->faultMode.injected();
}

Document& Host::document() {
    if (!hasDocument()) throw std::logic_error("no document is open");
    Document& document = state_->doc();
    // Must come after doc(), which refreshes the index: marked earlier, the change would already
    // be used up before the caller makes it.
    state_->documentChanged();  // whatever the caller changes is read at the next call
    return document;
}

// Does not mark the document as changed, since the caller can only read through this reference.
const Document& Host::document() const {
    if (!hasDocument()) throw std::logic_error("no document is open");
    return state_->doc();
}

void Host::setDocument(Document document) {
    state_->document = std::move(document);
    // Without this the index could still describe the previous document when doc() refreshes it.
    state_->documentChanged();
    state_->doc();  // gives every layer and object its handle
}

bool Host::hasDocument() const {
    return state_->document.has_value();
}
void Host::closeDocument() {
    state_->document.reset();
    state_->documentChanged();
}

void unmanagedWindowsForThisProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string program = std::filesystem::path(path).filename().string();
    const std::string key = "Software\\Wine\\AppDefaults\\" + program + "\\X11 Driver";
    HKEY options = nullptr;
    // Opens the key or creates it, and the setting stays in the user's registry after the program
    // ends. For tests.exe the key ends in AppDefaults\tests.exe\X11 Driver. A failure is ignored,
    // as it costs only time.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &options, nullptr) != ERROR_SUCCESS)
        return;
    // The size is in bytes and counts the final zero: "N" takes 2.
    RegSetValueExA(options, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(options);
}

}  // namespace hostsim
