/*
 * Helpers that turn text and bytes into forms fit for messages and comparison: escaped control
 * characters, valid UTF-8, a SHA-256 digest, ASCII lower case and millimetres. They share no state
 * and return new strings.
 */
#include "text.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "svg_number.h"

namespace tarnis::cli {

namespace {

std::string hexByte(const char* prefix, unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "%s%02x", prefix, byte);
    return text;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n')
            shown += "\\n";
        else if (byte == '\t')
            shown += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
            shown += hexByte("\\x", byte);
        else if (byte == 0xC2 && i + 1 < text.size() &&
                 static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            shown += hexByte("\\u00", static_cast<unsigned char>(text[++i]));
        else
            shown += text[i];
    }
    return shown;
}

std::string asValidUtf8(std::string_view text) {
    std::string valid;
    while (!text.empty()) {
        const gchar* end = nullptr;
        g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &end);
        const std::string_view good = text.substr(0, static_cast<std::size_t>(end - text.data()));
        // Backslashes are doubled so that a literal "\xff" in the input differs from an escaped
        // byte FF.
        for (const char c : good) valid += c == '\\' ? std::string("\\\\") : std::string(1, c);
        text.remove_prefix(good.size());
        if (text.empty()) break;
        // One bad byte is removed per round, so the loop ends.
        valid += hexByte("\\x", static_cast<unsigned char>(text.front()));
        text.remove_prefix(1);
    }
    return valid;
}

std::string sha256Hex(std::string_view bytes) {
    // GLib comes with librsvg, which draws the PDF and the preview.
    const std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(
        g_checksum_new(G_CHECKSUM_SHA256), &g_checksum_free);
    constexpr std::size_t kChunk = 1 << 30;  // g_checksum_update takes a signed length
    for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
        const std::size_t length = std::min(kChunk, bytes.size() - at);
        g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(bytes.data() + at),
                          static_cast<gssize>(length));
    }
    // The checksum owns this string; it is copied before the checksum is freed.
    return g_checksum_get_string(checksum.get());
}

// Changes ASCII letters only, whatever the locale.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Rounds to tenths: 100 points are 35.28 mm, shown as 35.3.
std::string mmText(double points) {
    return formatNumber(std::round(pointsToMm(points) * 10) / 10);
}

}  // namespace tarnis::cli
