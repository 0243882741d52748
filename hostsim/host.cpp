// Placeholder definitions so that tests can link while the simulator is written.
#include "host.h"

namespace hostsim {

class Host::State {
public:
    int year = 0;
    Counters counters;
    std::optional<Document> document;
};

std::string Counters::faults() const {
    return {};
}

Host::Host(int year) : state_(std::make_unique<State>()) {
    state_->year = year;
}
Host::~Host() = default;
int Host::year() const {
    return state_->year;
}
bool Host::load(const std::string&, std::string* why) {
    if (why) *why = "not written yet";
    return false;
}
bool Host::loaded() const {
    return false;
}
AIErr Host::send(const char*, const char*) {
    return kAIUnimplementedErr;
}
AIErr Host::startup() {
    return kAIUnimplementedErr;
}
AIErr Host::shutdown() {
    return kAIUnimplementedErr;
}
AIErr Host::about() {
    return kAIUnimplementedErr;
}
AIErr Host::unload() {
    return kAIUnimplementedErr;
}
AIErr Host::reload() {
    return kAIUnimplementedErr;
}
AIErr Host::notify(const char*) {
    return kAIUnimplementedErr;
}
AIErr Host::chooseMenuItem(const std::string&) {
    return kAIUnimplementedErr;
}
void* Host::globals() const {
    return nullptr;
}
const Counters& Host::counters() const {
    return state_->counters;
}
std::map<std::string, int> Host::heldSuites() const {
    return {};
}
void Host::failAcquire(const std::string&) {}
const SPBasicSuite* Host::basicSuite() const {
    return nullptr;
}
SPPluginRef Host::pluginRef() const {
    return nullptr;
}
std::string Host::pluginName() const {
    return {};
}
std::vector<Notifier> Host::notifiers() const {
    return {};
}
std::vector<MenuItem> Host::menuItems() const {
    return {};
}
int Host::accessReferences() const {
    return 0;
}
std::vector<PanelInfo> Host::panels() const {
    return {};
}
int Host::flyoutMenusAlive() const {
    return 0;
}
void Host::closePanelByUser(const std::u16string&) {}
void Host::chooseFlyoutItem(const std::u16string&, uint32_t) {}
void Host::changePanelState(const std::u16string&, int16_t) {}
bool Host::clickPanelButton(const std::u16string&, const std::string&) {
    return false;
}
void Host::setGivesPlatformWindow(bool) {}
void Host::answerSaveDialogWith(std::optional<std::string>) {}
int Host::pendingDialogAnswers() const {
    return 0;
}
std::optional<std::string> Host::lastProposedFileName() const {
    return {};
}
std::optional<std::string> Host::lastProposedFolder() const {
    return {};
}
int Host::saveDialogsShown() const {
    return 0;
}
Document& Host::document() {
    return *state_->document;
}
const Document& Host::document() const {
    return *state_->document;
}
void Host::setDocument(Document document) {
    state_->document = std::move(document);
}
bool Host::hasDocument() const {
    return state_->document.has_value();
}
void Host::closeDocument() {
    state_->document.reset();
}

std::string writeSheetSvg(const Document&) {
    return {};
}
bool writeDocumentPdf(const Document&, const std::string&) {
    return false;
}

}  // namespace hostsim
