// The one place where the plug-in calls the host's suites, with surface_calls.h beside it for the
// plug-in's own menu item, panel and notifiers.
//
// Every call answers its value or raises HostCallFailed (an ai::Error with the call's name): a
// value that a failed call left behind (a null handle, a zero count, a rectangle of zeros) is
// never seen by the commands. Everything the host gives out has an owner here (host strings,
// selected-art arrays, text ranges, parameter blocks, app contexts), and so has what a command
// makes and must take away again when it stops (new layers, new art), so that an early return
// or an exception never leaks one.
//
// Calls read as sentences: host::layers.byTitle(title), host::art.bounds(object),
// host::path.segmentCount(object). The few whose failure is let go, on a path that already failed
// or for a comfort the host may refuse, are in tolerated:: and say so where they are called.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai_error.h"
#include "suites.h"
#include "unique_handle.h"

namespace tarnis {

// A host call that answered a non-zero code.
class HostCallFailed : public ai::Error {
public:
    HostCallFailed(AIErr code, const char* call) : ai::Error(code), call_(call) {}
    const char* call() const noexcept { return call_; }
    const char* what() const noexcept override { return call_; }

private:
    const char* call_;
};

// The result check of every call: raises HostCallFailed for a non-zero code.
inline void succeed(AIErr code, const char* call) {
    if (code != kAINoErr) throw HostCallFailed(code, call);
}

// Unicode String Suite version 8 (2017-2020) or 9 (2021): fn gets the table of this build's
// version.
template <class Fn>
decltype(auto) withUnicodeStringSuite(Fn&& fn) {
    if (kHostReleaseYear <= 2020)
        return fn(*static_cast<const AIUnicodeStringSuite8*>(gSuites.unicodeString));
    return fn(*static_cast<const AIUnicodeStringSuite9*>(gSuites.unicodeString));
}

// A host string: the 8-byte holder the host fills, given back with Destroy when the owner goes out
// of scope or is filled anew. The holder starts empty and is never filled twice without a Destroy
// in between.
class HostString {
public:
    HostString() = default;
    ~HostString() { reset(); }
    HostString(HostString&& other) noexcept
        : holder_(std::exchange(other.holder_, AIUnicodeStringHolder{})) {}
    HostString& operator=(HostString&& other) noexcept {
        if (this != &other) {
            reset();
            holder_ = std::exchange(other.holder_, AIUnicodeStringHolder{});
        }
        return *this;
    }
    HostString(const HostString&) = delete;
    HostString& operator=(const HostString&) = delete;

    // From 8-bit text in the platform encoding (the ANSI code page).
    static HostString fromPlatformText(std::string_view text);
    // From UTF-16 units.
    static HostString fromUtf16(std::u16string_view units);

    // The UTF-16 units, copied; empty when the string is.
    std::u16string units() const;

    bool empty() const { return holder_.object == nullptr; }

    // The holder's address, for a call that reads the string.
    const AIUnicodeStringHolder* get() const { return &holder_; }

    // The holder's address, for a call that fills it: an earlier string is given back first.
    AIUnicodeStringHolder* toFill() {
        reset();
        return &holder_;
    }

    void reset() noexcept;

    // Forgets the holder without giving it back: after a call that failed, what it holds is not a
    // string of the host's.
    void abandon() { holder_ = AIUnicodeStringHolder{}; }

private:
    AIUnicodeStringHolder holder_{};
};

// --- Owners of what the host gives out or the plug-in makes ---------------------------------

namespace give_back {
void selectedArt(AIArtHandle** array) noexcept;
void textRange(ATETextRangeRef range) noexcept;
void actionParameters(AIActionParamValueRef block) noexcept;
void appContext(AIAppContextHandle context) noexcept;
void layer(AILayerHandle layer) noexcept;
void art(AIArtHandle art) noexcept;
}  // namespace give_back

using TextRange = UniqueHandle<ATETextRangeRef, give_back::textRange>;
using ActionParameters = UniqueHandle<AIActionParamValueRef, give_back::actionParameters>;
// A layer this command inserted: deleted with its art unless the command kept it (release()).
using NewLayer = UniqueHandle<AILayerHandle, give_back::layer>;
// An object this command made: disposed of unless the command kept it (release()).
using NewArt = UniqueHandle<AIArtHandle, give_back::art>;

// The selected art, freed when it goes out of scope. The host lists every selected object at every
// level: a selected group or compound path comes with each object inside it.
class SelectedArt {
public:
    SelectedArt();  // reads the selection now
    const AIArtHandle* begin() const { return array_ ? *array_.get() : nullptr; }
    const AIArtHandle* end() const { return begin() + count_; }
    size_t size() const { return static_cast<size_t>(count_); }

    // The listed objects that no other listed object contains, in list order: each selected object
    // once, a container standing for its contents.
    std::vector<AIArtHandle> outermost() const;

private:
    UniqueHandle<AIArtHandle**, give_back::selectedArt> array_;
    int32_t count_ = 0;
};

// An app context held open for the lifetime of the object (AI Context Suite, positions 1 and 2).
class AppContext {
public:
    explicit AppContext(SPPluginRef pluginRef);

private:
    UniqueHandle<AIAppContextHandle, give_back::appContext> handle_;
};

// The layers a command inserted in this press: all of them deleted again, with their art, when the
// command stops before keepAll().
class NewLayers {
public:
    AILayerHandle add(NewLayer layer) {
        layers_.push_back(std::move(layer));
        return layers_.back().get();
    }
    void keepAll() {
        for (NewLayer& layer : layers_) layer.release();
        layers_.clear();
    }
    ~NewLayers() {
        // The newest first: a later layer was inserted relative to an earlier one.
        while (!layers_.empty()) layers_.pop_back();
    }

private:
    std::vector<NewLayer> layers_;
};

// --- The calls, suite by suite ---------------------------------------------------------------

namespace host {

struct LayerCalls {
    int32_t count() const;
    AILayerHandle nth(int32_t index) const;
    AILayerHandle current() const;
    void makeCurrent(AILayerHandle layer) const;
    // A new layer just above `relative`, titled "Layer n" by the host.
    NewLayer insertAbove(AILayerHandle relative) const;
    void remove(AILayerHandle layer) const;
    std::u16string title(AILayerHandle layer) const;
    void setTitle(AILayerHandle layer, std::u16string_view title) const;
    // The layer with that exact title, null when the document has none. A lookup that fails is
    // told apart from a missing layer by walking the layers' titles.
    AILayerHandle byTitle(std::u16string_view title) const;
    void setVisible(AILayerHandle layer, bool on) const;
    void setEditable(AILayerHandle layer, bool on) const;
    void setPrinted(AILayerHandle layer, bool on) const;
    // The layer setter of the selection state, called with (layer, 0) after a read.
    void setSelected(AILayerHandle layer, bool on) const;
    // Selects the art of an editable, visible layer.
    void selectArt(AILayerHandle layer) const;
    void deselectArt(AILayerHandle layer) const;
};

struct SelectionCalls {
    // Clears the selection of the whole document.
    void clear() const;
};

struct ArtCalls {
    int16_t type(AIArtHandle art) const;
    AIRealRect bounds(AIArtHandle art) const;
    AIArtHandle parent(AIArtHandle art) const;
    // The objects inside a group, a compound path or a layer's group, in paint order.
    std::vector<AIArtHandle> children(AIArtHandle container) const;
    // The group that holds a layer's objects (null: the current layer's).
    AIArtHandle groupOf(AILayerHandle layer) const;
    void dispose(AIArtHandle art) const;
};

struct PathCalls {
    int16_t segmentCount(AIArtHandle path) const;
    AIPathSegment segment(AIArtHandle path, int16_t index) const;
    AIRealBezier bezier(AIArtHandle path, int16_t index) const;
    bool closed(AIArtHandle path) const;
    void deselectSegment(AIArtHandle path, int16_t index) const;
    void setStyle(AIArtHandle art, const AIPathStyle& style) const;
};

struct ShapeCalls {
    NewArt rectangle(double top, double left, double bottom, double right) const;
    NewArt line(AIRealPoint from, AIRealPoint to) const;
    NewArt ellipse(AIRealPoint centre, double width, double height) const;
};

struct TextCalls {
    NewArt pointText(AIArtHandle reference, AIRealPoint anchor) const;
    TextRange range(AIArtHandle textFrame) const;
    void insert(const TextRange& range, std::u16string_view units) const;
};

struct DocumentCalls {
    // The current document's setup record; the host writes all 56 bytes.
    AIDocumentSetup setup() const;
    // Runs a host command by name ("compoundPath").
    void runCommand(const char* name) const;
};

struct ActionCalls {
    ActionParameters newParameters() const;
    void setString(const ActionParameters& block, uint32_t key, const HostString& value) const;
    void setString(const ActionParameters& block, uint32_t key, const char* value) const;
    void setBoolean(const ActionParameters& block, uint32_t key, bool value) const;
    void play(const char* event, int32_t dialogs, const ActionParameters& block) const;
};

inline constexpr LayerCalls layers{};
inline constexpr SelectionCalls selection{};
inline constexpr ArtCalls art{};
inline constexpr PathCalls path{};
inline constexpr ShapeCalls shapes{};
inline constexpr TextCalls text{};
inline constexpr DocumentCalls document{};
inline constexpr ActionCalls actions{};

}  // namespace host

// A call whose failure changes nothing a user relies on (a panel's sizes, a check mark that only
// mirrors a state, a give-back on a path that is already failing): the code is looked at here and
// deliberately let go.
inline void tolerate(AIErr) {}

// --- Calls whose failure is let go -----------------------------------------------------------
//
// Made on a path that has already failed, to put back what a command changed: the command's
// outcome is decided, so the host's refusal is let go (tolerate). None of them raises.
namespace tolerated {

void clearSelection() noexcept;
void makeCurrent(AILayerHandle layer) noexcept;
void setEditable(AILayerHandle layer, bool on) noexcept;

}  // namespace tolerated

}  // namespace tarnis
