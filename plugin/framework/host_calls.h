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

    // From 8-bit text in the platform encoding (the ANSI code page). Guarded.
    static HostString fromPlatformText(std::string_view text) {
        HostString string;
        ai::check(withUnicodeStringSuite([&](const auto& s) {
            return s.Initialize(string.toFill(), text.data(), static_cast<ptrdiff_t>(text.size()),
                                kAIPlatformEncoding);
        }));
        return string;
    }

    // From UTF-16 units. Guarded.
    static HostString fromUtf16(std::u16string_view units) {
        HostString string;
        ai::check(withUnicodeStringSuite([&](const auto& s) {
            return s.InitializeUTF16(string.toFill(),
                                     reinterpret_cast<const uint16_t*>(units.data()),
                                     static_cast<ptrdiff_t>(units.size()));
        }));
        return string;
    }

    // The UTF-16 units, copied; empty when the string is.
    std::u16string units() const {
        if (empty()) return {};
        const uint16_t* data = nullptr;
        const size_t count =
            withUnicodeStringSuite([&](const auto& s) { return s.UTF_16(&holder_, &data); });
        if (data == nullptr || count == 0) return {};
        return std::u16string(reinterpret_cast<const char16_t*>(data), count);
    }

    bool empty() const { return holder_.object == nullptr; }

    // The holder's address, for a call that reads the string.
    const AIUnicodeStringHolder* get() const { return &holder_; }

    // The holder's address, for a call that fills it: an earlier string is given back first.
    AIUnicodeStringHolder* toFill() {
        reset();
        return &holder_;
    }

    void reset() {
        if (empty()) return;
        withUnicodeStringSuite([&](const auto& s) { return s.Destroy(&holder_); });
        holder_.object = nullptr;
    }

private:
    AIUnicodeStringHolder holder_{};
};

// Panel Suite version 3 (2017, 2018) or 4 (2019 on): fn gets the table of this build's version.
template <class Fn>
decltype(auto) withPanelSuite(Fn&& fn) {
    if (kHostReleaseYear <= 2018) return fn(*static_cast<const AIPanelSuite3*>(gSuites.panel));
    return fn(*static_cast<const AIPanelSuite4*>(gSuites.panel));
}

// The current document's setup record: Document Suite version 16 (2017-2019), or 17 (2020) and 19
// (2021), which share their layout. The host writes the whole 56-byte record.
inline AIErr readDocumentSetup(AIDocumentSetup* setup) {
    if (kHostReleaseYear <= 2019)
        return static_cast<const AIDocumentSuite16*>(gSuites.document)->GetDocumentSetup(setup);
    return static_cast<const AIDocumentSuite17*>(gSuites.document)->GetDocumentSetup(setup);
}

}  // namespace tarnis
