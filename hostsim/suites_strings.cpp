// Host strings: UTF-16 text made from 8-bit text through the system's code pages, so that the
// platform encoding is whatever Wine's ANSI code page is (936 under LC_ALL=zh_CN.UTF-8).
#include "host_state.h"

namespace hostsim {
namespace {

// The code page of a host encoding; 0 for one the host does not know.
unsigned codePageOf(int32_t encoding) {
    switch (encoding) {
        case kAIPlatformEncoding:
            return CP_ACP;
        case kAIUTF8Encoding:
            return CP_UTF8;
        default:
            return 0;
    }
}

AIErr initialize(AIUnicodeStringRef* result, const char* text, int32_t byteLength,
                 int32_t encoding) {
    return serve(kAIUnicodeStringSuite, "Initialize", [&](Host::State& host) -> AIErr {
        out(result);
        require(text != nullptr || byteLength == 0, "null text");
        require(byteLength >= 0, "negative byte length");
        const unsigned codePage = codePageOf(encoding);
        require(codePage != 0 || encoding == kAIPlatformEncoding, "unknown encoding");
        *result = host.newString(fromCodePage(text, byteLength, codePage));
        return kAINoErr;
    });
}

AIErr initializeUtf16(AIUnicodeStringRef* result, const uint16_t* units, int32_t count) {
    return serve(kAIUnicodeStringSuite, "InitializeUTF16", [&](Host::State& host) -> AIErr {
        out(result);
        require(units != nullptr || count == 0, "null text");
        require(count >= -1, "negative count");
        std::u16string text;
        if (count == -1) {
            for (const uint16_t* unit = units; *unit; ++unit) text.push_back(*unit);
        } else {
            text.assign(units, units + count);
        }
        *result = host.newString(std::move(text));
        return kAINoErr;
    });
}

AIErr getUtf16(AIUnicodeStringRef string, const uint16_t** units, int32_t* count) {
    return serve(kAIUnicodeStringSuite, "GetUTF16", [&](Host::State& host) -> AIErr {
        const std::u16string& text = host.string(string).units;
        out(units) = reinterpret_cast<const uint16_t*>(text.c_str());
        out(count) = static_cast<int32_t>(text.size());
        return kAINoErr;
    });
}

AIErr dispose(AIUnicodeStringRef string) {
    return serve(kAIUnicodeStringSuite, "Dispose", [&](Host::State& host) -> AIErr {
        require(host.strings.take(string) != nullptr, "unknown host string");
        return kAINoErr;
    });
}

AIErr getAs(AIUnicodeStringRef string, int32_t from, int32_t encoding, char* buffer,
            int32_t bufferSize, int32_t* length) {
    return serve(kAIUnicodeStringSuite, "GetAs", [&](Host::State& host) -> AIErr {
        const std::u16string& text = host.string(string).units;
        require(from >= 0 && static_cast<size_t>(from) <= text.size(), "start out of range");
        require(buffer != nullptr && bufferSize > 0, "no buffer");
        const unsigned codePage = codePageOf(encoding);
        require(codePage != 0 || encoding == kAIPlatformEncoding, "unknown encoding");
        std::optional<std::string> converted = toCodePage(text.substr(from), codePage);
        require(converted.has_value(), "text not convertible");
        // Too small a buffer is an answer, not a fault: the caller may retry with a bigger one.
        if (converted->size() + 1 > static_cast<size_t>(bufferSize)) return kAIBadParameterErr;
        std::copy(converted->begin(), converted->end(), buffer);
        buffer[converted->size()] = '\0';
        out(length) = static_cast<int32_t>(converted->size());
        return kAINoErr;
    });
}

}  // namespace

std::u16string fromCodePage(const char* text, int32_t byteLength, unsigned codePage) {
    if (byteLength == 0) return {};
    const int units = MultiByteToWideChar(codePage, 0, text, byteLength, nullptr, 0);
    std::u16string result(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(codePage, 0, text, byteLength, reinterpret_cast<wchar_t*>(result.data()),
                        units);
    return result;
}

std::optional<std::string> toCodePage(const std::u16string& units, unsigned codePage) {
    if (units.empty()) return std::string();
    const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
    const int count = static_cast<int>(units.size());
    const int bytes = WideCharToMultiByte(codePage, 0, wide, count, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::nullopt;
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, wide, count, result.data(), bytes, nullptr, nullptr);
    return result;
}

SuiteTable unicodeStringSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIUnicodeStringSuite>(suite, [](AIUnicodeStringSuite& table) {
        table.Initialize = initialize;
        table.InitializeUTF16 = initializeUtf16;
        table.GetUTF16 = getUtf16;
        table.Dispose = dispose;
        table.GetAs = getAs;
    });
}

}  // namespace hostsim
