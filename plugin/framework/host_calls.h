// Small owners and helpers over the host suites, so that calls read as sentences and every host
// object the plug-in makes is given back on every path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "ai_error.h"
#include "suites.h"

namespace tarnis {

// A host string the plug-in made or received; disposed of when it goes out of scope.
class HostString {
public:
    HostString() = default;
    explicit HostString(AIUnicodeStringRef ref) : ref_(ref) {}
    ~HostString() { reset(); }
    HostString(HostString&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
    HostString& operator=(HostString&& other) noexcept {
        if (this != &other) {
            reset();
            ref_ = std::exchange(other.ref_, nullptr);
        }
        return *this;
    }
    HostString(const HostString&) = delete;
    HostString& operator=(const HostString&) = delete;

    // From 8-bit text in the platform encoding. Guarded.
    static HostString fromPlatformText(std::string_view text) {
        AIUnicodeStringRef ref = nullptr;
        ai::check(gSuites.unicodeString->Initialize(
            &ref, text.data(), static_cast<int32_t>(text.size()), kAIPlatformEncoding));
        return HostString(ref);
    }

    // From UTF-16 units. Guarded.
    static HostString fromUtf16(std::u16string_view units) {
        AIUnicodeStringRef ref = nullptr;
        ai::check(gSuites.unicodeString->InitializeUTF16(
            &ref, reinterpret_cast<const uint16_t*>(units.data()),
            static_cast<int32_t>(units.size())));
        return HostString(ref);
    }

    // The UTF-16 units; empty when the host gives none.
    std::u16string units() const {
        const uint16_t* data = nullptr;
        int32_t count = 0;
        if (ref_ == nullptr || gSuites.unicodeString->GetUTF16(ref_, &data, &count) != kAINoErr ||
            data == nullptr || count <= 0)
            return {};
        return std::u16string(reinterpret_cast<const char16_t*>(data), static_cast<size_t>(count));
    }

    AIUnicodeStringRef get() const { return ref_; }
    AIUnicodeStringRef* out() {
        reset();
        return &ref_;
    }
    void reset() {
        if (ref_ != nullptr) gSuites.unicodeString->Dispose(ref_);
        ref_ = nullptr;
    }

private:
    AIUnicodeStringRef ref_ = nullptr;
};

// Panel Suite version 3 (2017, 2018) or 4 (2019 on): fn gets the table of this build's version.
template <class Fn>
decltype(auto) withPanelSuite(Fn&& fn) {
    if (kHostReleaseYear <= 2018) return fn(*static_cast<const AIPanelSuite3*>(gSuites.panel));
    return fn(*static_cast<const AIPanelSuite4*>(gSuites.panel));
}

// The current document's setup record (Document Suite version 16, or 17 and 19).
inline AIErr readDocumentSetup(AIDocumentSetup* setup) {
    if (kHostReleaseYear <= 2019)
        return static_cast<const AIDocumentSuite16*>(gSuites.document)->GetDocumentSetup(setup);
    return static_cast<const AIDocumentSuite17*>(gSuites.document)->GetDocumentSetup(setup);
}

}  // namespace tarnis
