/*
 * Turns the host's suite functions, which answer error codes and fill out-parameters, into C++
 * calls that return values and raise errors. A typical call starts a local at null or zero, lets
 * the host fill it, hands the code to succeed and, where a handle must exist, refuses null as
 * well. What the host creates goes straight into an owning object, so a command that stops halfway
 * can give it back. The give_back and tolerated functions are the exception: they are noexcept and
 * pass over a refusal. The calls go through the shared gSuites table, so its suites must be in
 * place first.
 */
#include "host_calls.h"

#include <unordered_set>

namespace tarnis {

// --- Host strings ----------------------------------------------------------------------------

namespace {

// Fills `string` through `fill`, or raises HostCallFailed with the holder forgotten.
template <class Fill>
void fillOrAbandon(HostString& string, const char* call, Fill&& fill) {
    const AIErr code = fill(string.toFill());
    if (code == kAINoErr) return;
    // Abandoned before the throw: unwinding destroys the string, and a holder the host failed to
    // fill must not be handed to Destroy.
    string.abandon();
    throw HostCallFailed(code, call);
}

}  // namespace

HostString HostString::fromPlatformText(std::string_view text) {
    HostString string;
    fillOrAbandon(string, "Initialize", [&](AIUnicodeStringHolder* holder) {
        return withUnicodeStringSuite([&](const auto& s) {
            // The length is passed explicitly, so the view needs no terminating null and may be a
            // slice of a longer text.
            return s.Initialize(holder, text.data(), static_cast<ptrdiff_t>(text.size()),
                                kAIPlatformEncoding);
        });
    });
    return string;
}

HostString HostString::fromUtf16(std::u16string_view units) {
    HostString string;
    fillOrAbandon(string, "InitializeUTF16", [&](AIUnicodeStringHolder* holder) {
        return withUnicodeStringSuite([&](const auto& s) {
            // The size is in 16-bit units, not bytes or characters: "Q7" passes 2, and a character
            // outside the basic plane counts as 2 by itself.
            return s.InitializeUTF16(holder, reinterpret_cast<const uint16_t*>(units.data()),
                                     static_cast<ptrdiff_t>(units.size()));
        });
    });
    return string;
}

std::u16string HostString::units() const {
    if (empty()) return {};
    // UTF_16 answers a length, not a code: no units (null) reads as the empty string.
    const uint16_t* data = nullptr;
    const size_t count =
        withUnicodeStringSuite([&](const auto& s) { return s.UTF_16(&holder_, &data); });
    if (data == nullptr || count == 0) return {};
    // The units are copied out because the host's buffer belongs to the string. LayerCalls::title
    // depends on this: its HostString is gone by the time the caller reads the result.
    return std::u16string(reinterpret_cast<const char16_t*>(data), count);
}

void HostString::reset() noexcept {
    if (empty()) return;
    tolerate(withUnicodeStringSuite([&](const auto& s) { return s.Destroy(&holder_); }));
    // Nulled whatever Destroy answered, so a refused string is let go and not tried again.
    holder_.object = nullptr;
}

// --- Give-backs ------------------------------------------------------------------------------

namespace give_back {

// The functions here run while owners are being destroyed, possibly during another exception. An
// error leaving a noexcept function would end the host process, so codes go to tolerate, not
// succeed.
void selectedArt(AIArtHandle** array) noexcept {
    tolerate(gSuites.mdMemory->MdMemoryDisposeHandle(array));
}
void textRange(ATETextRangeRef range) noexcept {
    gSuites.textRange()->Release(range);
}
void actionParameters(AIActionParamValueRef block) noexcept {
    tolerate(gSuites.actionManager->AIDeleteActionParamValue(block));
}
void appContext(AIAppContextHandle context) noexcept {
    tolerate(gSuites.context->PopAppContext(context));
}
// A layer or an object taken away on a path that already failed: if the host refuses, nothing
// else can be done about it here.
void layer(AILayerHandle layer) noexcept {
    tolerate(gSuites.layer->DeleteLayer(layer));
}
void art(AIArtHandle art) noexcept {
    tolerate(gSuites.art->DisposeArt(art));
}

}  // namespace give_back

SelectedArt::SelectedArt() {
    AIArtHandle** handles = nullptr;
    int32_t count = 0;
    succeed(gSuites.matchingArt->GetSelectedArt(&handles, &count), "GetSelectedArt");
    // Owned before the count is looked at, so an array that comes with a count of zero is still
    // given back.
    array_.reset(handles);
    // A null array with a count of 3, or an array with a count of -1, both become 0, which keeps
    // begin() to end() a valid range.
    count_ = handles != nullptr && count > 0 ? count : 0;
}

std::vector<AIArtHandle> SelectedArt::outermost() const {
    // A selected container comes with everything inside it, so an object whose parent is listed
    // is inside a listed container: its container stands for it.
    const std::unordered_set<AIArtHandle> listed(begin(), end());
    // Only the direct parent is looked up. With a group G and its paths A and B all listed, A and
    // B are dropped because G is in the set, and G stays because its own parent is not. The result
    // keeps the host's order.
    std::vector<AIArtHandle> result;
    for (AIArtHandle each : *this)
        if (listed.count(host::art.parent(each)) == 0) result.push_back(each);
    return result;
}

AppContext::AppContext(SPPluginRef pluginRef) {
    AIAppContextHandle context = nullptr;
    succeed(gSuites.context->PushAppContext(pluginRef, &context), "PushAppContext");
    // Stored only after the push succeeded: if succeed raises, handle_ is still empty and no
    // context is popped that was never pushed.
    handle_.reset(context);
}

// --- Layers ----------------------------------------------------------------------------------

namespace host {

namespace {

// Layer Suite state setters take an AIBoolean: 32 bits, never a bool.
AIBoolean flag(bool on) {
    return on ? 1 : 0;
}

}  // namespace

int32_t LayerCalls::count() const {
    int32_t count = 0;
    succeed(gSuites.layer->CountLayers(&count), "CountLayers");
    return count;
}

AILayerHandle LayerCalls::nth(int32_t index) const {
    AILayerHandle layer = nullptr;
    succeed(gSuites.layer->GetNthLayer(index, &layer), "GetNthLayer");
    // A success code with a null layer is raised too, so callers can use the result without a
    // check of their own.
    if (layer == nullptr) throw HostCallFailed(kAIBadParameterErr, "GetNthLayer");
    return layer;
}

AILayerHandle LayerCalls::current() const {
    AILayerHandle layer = nullptr;
    succeed(gSuites.layer->GetCurrentLayer(&layer), "GetCurrentLayer");
    if (layer == nullptr) throw HostCallFailed(kAIBadParameterErr, "GetCurrentLayer");
    return layer;
}

void LayerCalls::makeCurrent(AILayerHandle layer) const {
    succeed(gSuites.layer->SetCurrentLayer(layer), "SetCurrentLayer");
}

NewLayer LayerCalls::insertAbove(AILayerHandle relative) const {
    AILayerHandle layer = nullptr;
    succeed(gSuites.layer->InsertLayer(relative, kAIPlaceAbove, &layer), "InsertLayer");
    if (layer == nullptr) throw HostCallFailed(kAIBadParameterErr, "InsertLayer");
    // Returned in an owner, not as a bare handle: until the caller keeps it, as insertQrLayer does
    // through NewLayers, a failure in between takes the half-made layer away.
    return NewLayer(layer);
}

void LayerCalls::remove(AILayerHandle layer) const {
    succeed(gSuites.layer->DeleteLayer(layer), "DeleteLayer");
}

std::u16string LayerCalls::title(AILayerHandle layer) const {
    HostString title;
    fillOrAbandon(title, "GetLayerTitle", [&](AIUnicodeStringHolder* holder) {
        return gSuites.layer->GetLayerTitle(layer, holder);
    });
    return title.units();
}

void LayerCalls::setTitle(AILayerHandle layer, std::u16string_view title) const {
    // Converted before the layer is touched, and held in a local because the host reads the string
    // during the call.
    const HostString hostTitle = HostString::fromUtf16(title);
    succeed(gSuites.layer->SetLayerTitle(layer, hostTitle.get()), "SetLayerTitle");
}

// Tries the host's own lookup first, then compares the layers' titles one by one. Null therefore
// means that the titles were read and none matched; a layer that can't be read on the way raises
// instead of passing for a missing one.
AILayerHandle LayerCalls::byTitle(std::u16string_view wanted) const {
    {
        const HostString hostTitle = HostString::fromUtf16(wanted);
        AILayerHandle layer = nullptr;
        if (gSuites.layer->GetLayerByTitle(&layer, hostTitle.get()) == kAINoErr && layer != nullptr)
            return layer;
    }
    // The lookup answers a code for a title that no layer has; so does a lookup that failed. The
    // layers' own titles tell the two apart: a tool layer taken for missing would be made a second
    // time, and its paths left out of the job.
    const int32_t layerCount = count();
    // Layers are numbered from 0, so a count of 3 reads 0, 1 and 2. If two layers share the title,
    // this scan answers the one with the lower index.
    for (int32_t index = 0; index < layerCount; ++index) {
        const AILayerHandle layer = nth(index);
        if (title(layer) == wanted) return layer;
    }
    return nullptr;
}

void LayerCalls::setVisible(AILayerHandle layer, bool on) const {
    succeed(gSuites.layer->SetLayerVisible(layer, flag(on)), "SetLayerVisible");
}

void LayerCalls::setEditable(AILayerHandle layer, bool on) const {
    succeed(gSuites.layer->SetLayerEditable(layer, flag(on)), "SetLayerEditable");
}

void LayerCalls::setPrinted(AILayerHandle layer, bool on) const {
    succeed(gSuites.layer->SetLayerPrinted(layer, flag(on)), "SetLayerPrinted");
}

void LayerCalls::setSelected(AILayerHandle layer, bool on) const {
    succeed(gSuites.layer->SetLayerSelected(layer, flag(on)), "SetLayerSelected");
}

void LayerCalls::selectArt(AILayerHandle layer) const {
    succeed(gSuites.layer->SelectArtOnLayer(layer), "SelectArtOnLayer");
}

void LayerCalls::deselectArt(AILayerHandle layer) const {
    succeed(gSuites.layer->DeselectArtOnLayer(layer), "DeselectArtOnLayer");
}

void SelectionCalls::clear() const {
    succeed(gSuites.matchingArt->DeselectAll(), "DeselectAll");
}

// --- Art and paths ---------------------------------------------------------------------------

int16_t ArtCalls::type(AIArtHandle object) const {
    int16_t type = kAIUnknownArt;
    succeed(gSuites.art->GetArtType(object, &type), "GetArtType");
    return type;
}

AIRealRect ArtCalls::bounds(AIArtHandle object) const {
    AIRealRect bounds{};
    succeed(gSuites.art->GetArtBounds(object, &bounds), "GetArtBounds");
    return bounds;
}

// Null is passed on and not raised, unlike for layers. SelectedArt::outermost then finds no such
// parent in its set and keeps the object.
AIArtHandle ArtCalls::parent(AIArtHandle object) const {
    AIArtHandle parent = nullptr;
    succeed(gSuites.art->GetArtParent(object, &parent), "GetArtParent");
    return parent;
}

// Lists the direct children in sibling order, without going into nested groups. The walk is
// finished before the caller gets the list, so disposing of a child afterwards can't break the
// chain being followed. An empty container gives an empty list.
std::vector<AIArtHandle> ArtCalls::children(AIArtHandle container) const {
    std::vector<AIArtHandle> result;
    AIArtHandle child = nullptr;
    succeed(gSuites.art->GetArtFirstChild(container, &child), "GetArtFirstChild");
    while (child != nullptr) {
        result.push_back(child);
        // A fresh null on each round: if the host answers success without writing a sibling, the
        // loop ends instead of going round on the same child.
        AIArtHandle next = nullptr;
        succeed(gSuites.art->GetArtSibling(child, &next), "GetArtSibling");
        child = next;
    }
    return result;
}

// The layer may be null: drawNumberText passes null once the new QR layer is current, and places
// its text by the group it gets back.
AIArtHandle ArtCalls::groupOf(AILayerHandle layer) const {
    AIArtHandle group = nullptr;
    succeed(gSuites.art->GetFirstArtOfLayer(layer, &group), "GetFirstArtOfLayer");
    if (group == nullptr) throw HostCallFailed(kAIBadParameterErr, "GetFirstArtOfLayer");
    return group;
}

void ArtCalls::dispose(AIArtHandle object) const {
    succeed(gSuites.art->DisposeArt(object), "DisposeArt");
}

int16_t PathCalls::segmentCount(AIArtHandle object) const {
    int16_t count = 0;
    succeed(gSuites.path->GetPathSegmentCount(object, &count), "GetPathSegmentCount");
    // A negative count is refused here, so callers can loop from 0 up to the count without
    // checking it.
    if (count < 0) throw HostCallFailed(kAIBadParameterErr, "GetPathSegmentCount");
    return count;
}

AIPathSegment PathCalls::segment(AIArtHandle object, int16_t index) const {
    AIPathSegment segment{};
    // Reads one segment, starting at index, into the single local. A larger number here would let
    // the host write past it.
    succeed(gSuites.path->GetPathSegments(object, index, 1, &segment), "GetPathSegments");
    return segment;
}

AIRealBezier PathCalls::bezier(AIArtHandle object, int16_t index) const {
    AIRealBezier bezier{};
    succeed(gSuites.path->GetPathBezier(object, index, &bezier), "GetPathBezier");
    return bezier;
}

bool PathCalls::closed(AIArtHandle object) const {
    // The host writes a full AIBoolean through this pointer, so the local can't be a bool, which
    // is smaller and would be overrun.
    AIBoolean closed = 0;
    succeed(gSuites.path->GetPathClosed(object, &closed), "GetPathClosed");
    return closed != 0;
}

void PathCalls::deselectSegment(AIArtHandle object, int16_t index) const {
    succeed(gSuites.path->SetPathSegmentSelected(object, index, kAISegmentNotSelected),
            "SetPathSegmentSelected");
}

void PathCalls::setStyle(AIArtHandle object, const AIPathStyle& style) const {
    succeed(gSuites.pathStyle->SetPathStyle(object, &style), "SetPathStyle");
}

// --- New art ---------------------------------------------------------------------------------

namespace {

// The handle of a new object, owned from the moment the host answers.
NewArt made(AIErr code, AIArtHandle object, const char* call) {
    // The handle is taken only with a success code, since after a failure its value means nothing.
    // Then succeed raises the failure, and the last check catches a success that delivered no
    // object.
    NewArt owner(code == kAINoErr ? object : nullptr);
    succeed(code, call);
    if (!owner) throw HostCallFailed(kAIBadParameterErr, call);
    return owner;
}

}  // namespace

NewArt ShapeCalls::rectangle(double top, double left, double bottom, double right) const {
    AIArtHandle object = nullptr;
    // The code is stored first because C++ leaves the order of argument evaluation open: with the
    // call written inside made(...), object could be read while still null.
    const AIErr code = gSuites.shapeConstruction->NewRect(top, left, bottom, right, false, &object);
    return made(code, object, "NewRect");
}

NewArt ShapeCalls::line(AIRealPoint from, AIRealPoint to) const {
    AIArtHandle object = nullptr;
    const AIErr code = gSuites.shapeConstruction->NewLinePoint(&from, &to, &object);
    return made(code, object, "NewLinePoint");
}

NewArt ShapeCalls::ellipse(AIRealPoint centre, double width, double height) const {
    // A full turn, from angle 0: the closed ellipse.
    constexpr double kTwoPi = 6.283185307179586;
    AIArtHandle object = nullptr;
    const AIErr code = gSuites.shapeConstruction->NewEllipticalPie(centre, width, height, 0, 0,
                                                                   kTwoPi, false, &object);
    return made(code, object, "NewEllipticalPie");
}

// Makes an empty frame at the anchor. The words follow in separate steps, through range and then
// insert, as drawNumberText does.
NewArt TextCalls::pointText(AIArtHandle reference, AIRealPoint anchor) const {
    AIArtHandle object = nullptr;
    const AIErr code = gSuites.textFrame->NewPointText(0, reference, kAIHorizontalTextOrientation,
                                                       anchor, &object);
    return made(code, object, "NewPointText");
}

TextRange TextCalls::range(AIArtHandle textFrame) const {
    ATETextRangeRef range = nullptr;
    succeed(gSuites.textFrame->GetATETextRange(textFrame, &range), "GetATETextRange");
    if (range == nullptr) throw HostCallFailed(kAIBadParameterErr, "GetATETextRange");
    // The reference has to be released once used, so it goes into a TextRange before anything else
    // can fail.
    return TextRange(range);
}

void TextCalls::insert(const TextRange& range, std::u16string_view units) const {
    // Length -1: up to the terminator, which the copy supplies.
    const std::u16string terminated(units);
    // Reading stops at the first null unit, so a null inside the text would cut off what follows
    // it.
    succeed(gSuites.textRange()->InsertAfter_AsUnicode(
                range.get(), reinterpret_cast<const uint16_t*>(terminated.c_str()), -1),
            "InsertAfter_AsUnicode");
}

// --- Document, commands, actions -------------------------------------------------------------

namespace {

// Document Suite version 16 (2017-2019), or 17 (2020) and 19 (2021), which share their layout.
AIErr readDocumentSetup(AIDocumentSetup* setup) {
    // The cast must match the suite the host supplied, or the call would go through the wrong slot
    // of the function table. A 2019 host takes the version 16 layout; 2020 and 2021 fall through
    // to the version 17 one.
    if (kHostReleaseYear <= 2019)
        return static_cast<const AIDocumentSuite16*>(gSuites.document)->GetDocumentSetup(setup);
    return static_cast<const AIDocumentSuite17*>(gSuites.document)->GetDocumentSetup(setup);
}

}  // namespace

AIDocumentSetup DocumentCalls::setup() const {
    AIDocumentSetup setup{};
    succeed(readDocumentSetup(&setup), "GetDocumentSetup");
    return setup;
}

void DocumentCalls::runCommand(const char* name) const {
    uint32_t command = 0;
    // The number is looked up by name on every call, and a failed lookup raises before any menu
    // command is invoked.
    succeed(gSuites.commandManager->GetCommandIDFromName(name, &command), "GetCommandIDFromName");
    succeed(gSuites.menu->InvokeMenuAction(command), "InvokeMenuAction");
}

ActionParameters ActionCalls::newParameters() const {
    AIActionParamValueRef block = nullptr;
    succeed(gSuites.actionManager->AINewActionParamValue(&block), "AINewActionParamValue");
    if (block == nullptr) throw HostCallFailed(kAIBadParameterErr, "AINewActionParamValue");
    return ActionParameters(block);
}

// Two overloads for two kinds of text: this one takes a host Unicode string, the next hands over
// plain chars unconverted.
void ActionCalls::setString(const ActionParameters& block, uint32_t key,
                            const HostString& value) const {
    succeed(gSuites.actionManager->AIActionSetStringUS(block.get(), key, value.get()),
            "AIActionSetStringUS");
}

void ActionCalls::setString(const ActionParameters& block, uint32_t key, const char* value) const {
    succeed(gSuites.actionManager->AIActionSetString(block.get(), key, value), "AIActionSetString");
}

void ActionCalls::setBoolean(const ActionParameters& block, uint32_t key, bool value) const {
    succeed(gSuites.actionManager->AIActionSetBoolean(block.get(), key, flag(value)),
            "AIActionSetBoolean");
}

// The block is only lent for the call; the caller's ActionParameters still owns it afterwards,
// whether the event played or raised.
void ActionCalls::play(const char* event, int32_t dialogs, const ActionParameters& block) const {
    succeed(gSuites.actionManager->PlayActionEvent(event, dialogs, block.get()), "PlayActionEvent");
}

}  // namespace host

namespace tolerated {

// Same host call as SelectionCalls::clear, for places where a refusal must not raise, such as
// restoring state after a command has stopped.
void clearSelection() noexcept {
    tolerate(gSuites.matchingArt->DeselectAll());
}

void makeCurrent(AILayerHandle layer) noexcept {
    tolerate(gSuites.layer->SetCurrentLayer(layer));
}

void setEditable(AILayerHandle layer, bool on) noexcept {
    tolerate(gSuites.layer->SetLayerEditable(layer, host::flag(on)));
}

}  // namespace tolerated

}  // namespace tarnis
