// Host strings: UTF-16 text in string objects that the plug-in holds through 8-byte holders. Text
// made from 8-bit text goes through the system's code pages, so that the platform encoding is
// whatever Wine's ANSI code page is (936 under LC_ALL=zh_CN.UTF-8).
#include <climits>
#include <cstddef>

#include "serve.h"

namespace hostsim {
namespace {

static_assert(offsetof(AIUnicodeStringSuite8, Destroy) == 3 * sizeof(AnyProc));
static_assert(offsetof(AIUnicodeStringSuite8, Length) == 16 * sizeof(AnyProc));
static_assert(offsetof(AIUnicodeStringSuite8, UTF_16) == 34 * sizeof(AnyProc));
static_assert(offsetof(AIUnicodeStringSuite9, UTF_16) == 36 * sizeof(AnyProc));

// The code page of a host encoding; 0 for one the simulator does not convert.
unsigned codePageOf(int32_t encoding) {
    switch (encoding) {
        case kAIPlatformEncoding:
            return CP_ACP;
        case kAIUTF8Encoding:
            return CP_UTF8;
        case kAIChineseSimpEncoding:
            return 936;
        case kAIWindowsBalticEncoding:
            return 1257;
        default:
            return 0;
    }
}

AIErr initialize(AIUnicodeStringHolder* str, const char* text, ptrdiff_t byteLength,
                 int32_t encoding) {
    return serve(kAIUnicodeStringSuite, "Initialize", outs(str), [&](Host::State& host) -> AIErr {
        require(text != nullptr || byteLength == 0, "null text");
        // -1 ("up to the NUL") is documented for InitializeUTF16 only.
        require(byteLength >= 0, "negative byte length");
        require(byteLength <= INT_MAX, "byte length out of range");
        const unsigned codePage = codePageOf(encoding);
        require(codePage != 0 || encoding == kAIPlatformEncoding, "unknown encoding");
        host.strings.fill(str, fromCodePage(text, byteLength, codePage));
        return kAINoErr;
    });
}

AIErr initializeUtf16(AIUnicodeStringHolder* str, const uint16_t* units, ptrdiff_t count) {
    return serve(kAIUnicodeStringSuite, "InitializeUTF16", outs(str),
                 [&](Host::State& host) -> AIErr {
                     require(units != nullptr || count == 0, "null text");
                     require(count >= -1, "negative count");
                     std::u16string text;
                     if (count == -1) {
                         for (const uint16_t* unit = units; *unit; ++unit) text.push_back(*unit);
                     } else {
                         text.assign(units, units + count);
                     }
                     host.strings.fill(str, std::move(text));
                     return kAINoErr;
                 });
}

// Giving back an empty holder gives back nothing: a plug-in may destroy every holder it keeps,
// filled or not. A holder pointing at a string that was destroyed already (through a copy of the
// holder) is a fault: the host would free the string twice.
AIErr destroy(AIUnicodeStringHolder* str) {
    return serve(kAIUnicodeStringSuite, "Destroy", [&](Host::State& host) -> AIErr {
        require(str != nullptr, "null string holder");
        if (!str->object) return kAINoErr;
        host.refusePoison(str->object, "string");
        host.strings.destroy(str->object);
        str->object = nullptr;
        return kAINoErr;
    });
}

// Characters, that is UTF-32 code points: a surrogate pair counts once.
size_t length(const AIUnicodeStringHolder* str) {
    return serveAs(kAIUnicodeStringSuite, "Length", size_t{0}, [&](Host::State& host) {
        const std::u16string& text = host.strings.read(str);
        size_t characters = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const bool pairTail = i > 0 && text[i] >= 0xDC00 && text[i] <= 0xDFFF &&
                                  text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
            if (!pairTail) ++characters;
        }
        return characters;
    });
}

// The units stay the string's own: valid while it lives.
size_t utf16(const AIUnicodeStringHolder* str, const uint16_t** units) {
    return serveAs(kAIUnicodeStringSuite, "UTF_16", size_t{0}, [&](Host::State& host) {
        out(units);
        const std::u16string& text = host.strings.read(str);
        *units = reinterpret_cast<const uint16_t*>(text.c_str());
        return text.size();
    });
}

// Versions 8 and 9 differ only in where UTF_16 sits.
template <typename Table>
void fillStringSuite(Table& table) {
    table.Initialize = initialize;
    table.InitializeUTF16 = initializeUtf16;
    table.Destroy = destroy;
    table.Length = length;
    table.UTF_16 = utf16;
}

}  // namespace

std::u16string fromCodePage(const char* text, ptrdiff_t byteLength, unsigned codePage) {
    if (byteLength <= 0) return {};
    const int bytes = static_cast<int>(byteLength);
    const int units = MultiByteToWideChar(codePage, 0, text, bytes, nullptr, 0);
    std::u16string result(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(codePage, 0, text, bytes, reinterpret_cast<wchar_t*>(result.data()), units);
    return result;
}

SuiteTable unicodeStringSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    if (suite.version == 8) {
        return builder.build<AIUnicodeStringSuite8>(suite, fillStringSuite<AIUnicodeStringSuite8>);
    }
    return builder.build<AIUnicodeStringSuite9>(suite, fillStringSuite<AIUnicodeStringSuite9>);
}

}  // namespace hostsim
