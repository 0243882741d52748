/*
 * Judges what a file holds from its leading bytes and turns that into refusals and hints. The
 * public functions read a limited piece of the file and hand it to one classifier, which tries
 * binary signatures first, then the root element of markup, then plain text. The classifier gives
 * both a kind, when it is one the verbs write, and a phrase for messages. The phrases are also
 * compared as strings when a wrong input is explained, so their wording is part of the logic.
 */
#include "file_kinds.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "user_error.h"

namespace tarnis::cli {

namespace {

// Enough of a file to see what it is: past an XML declaration, comments and a document type.
constexpr std::size_t kSniffBytes = 64 * 1024;

// The first bytes of a regular file; "" when it cannot be read.
std::string firstBytes(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return {};
    std::string bytes(kSniffBytes, '\0');
    std::size_t got = 0;
    // A read may return less than asked, so reading goes on until the buffer is full or the file
    // ends. An error other than EINTR also ends it, and the bytes already got are still judged.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// UTF-16 text (with its byte order mark) as the ASCII it holds: every other byte. Enough to find
// the names of elements, which are ASCII in every file this program cares about.
std::string narrowed(std::string_view bytes) {
    const bool little = startsWith(bytes, "\xFF\xFE");
    std::string text;
    // Starts past the two-byte mark. For "<", little-endian FF FE 3C 00 takes byte 2 and
    // big-endian FE FF 00 3C takes byte 3. An odd byte at the end is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[little ? i : i + 1];
    return text;
}

bool isTextByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 and other 8-bit text counts as text; a NUL or another
    // control character does not.
    return byte >= 0x20 || c == '\n' || c == '\r' || c == '\t' || c == '\f';
}

// The name of the root element of XML text, "" when there is none to be seen.
std::string rootElement(std::string_view text) {
    // Each round finds the next "<" and skips a declaration, comment or document type; the first
    // tag that is none of these gives the name.
    std::size_t at = 0;
    for (;;) {
        at = text.find('<', at);
        if (at == std::string_view::npos || at + 1 >= text.size()) return {};
        const std::string_view rest = text.substr(at);
        if (startsWith(rest, "<?")) {
            at = text.find("?>", at);
        } else if (startsWith(rest, "<!--")) {
            at = text.find("-->", at);
        } else if (startsWith(rest, "<!")) {
            // A document type, with an internal subset in brackets perhaps.
            const std::size_t bracket = text.find('[', at), close = text.find('>', at);
            // npos is the largest value, so a missing "[" fails the comparison and the plain ">"
            // is used. A "[" before the first ">" opens an internal subset, whose own declarations
            // contain ">", hence the search for "]>".
            at = bracket < close ? text.find("]>", bracket) : close;
        } else {
            // "<svg width=..." gives "svg". When the bytes stop inside the name, what is there of
            // it is returned.
            const std::size_t end = text.find_first_of(" \t\r\n/>", at + 1);
            return std::string(text.substr(
                at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1));
        }
        // The construct does not end within the bytes read, so no root can be seen.
        if (at == std::string_view::npos) return {};
        ++at;
    }
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// An empty kind means the content is not one the verbs write; the description is filled in either
// way.
struct Sniffed {
    std::optional<OutputKind> kind;
    std::string description;
};

Sniffed sniff(std::string_view bytes) {
    if (startsWith(bytes, "%PDF-")) return {OutputKind::pdf, "a PDF"};
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return {OutputKind::png, "a PNG picture"};
    if (startsWith(bytes, "\xFF\xD8\xFF")) return {std::nullopt, "a JPEG picture"};
    if (startsWith(bytes, "GIF8")) return {std::nullopt, "a GIF picture"};
    // The length is given because these signatures contain a NUL, at which a plain literal would
    // be cut short.
    if (startsWith(bytes, std::string_view("II*\0", 4)) ||
        startsWith(bytes, std::string_view("MM\0*", 4)))
        return {std::nullopt, "a TIFF picture"};
    if (startsWith(bytes, "PK\x03\x04")) return {std::nullopt, "a ZIP archive (or an office file)"};
    if (startsWith(bytes, "\x1F\x8B")) return {std::nullopt, "a gzip-compressed file"};
    if (startsWith(bytes, "%!PS")) return {std::nullopt, "a PostScript file"};

    std::string text(bytes);
    if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) text = narrowed(bytes);
    // Byte order marks and leading blanks must go first, since the tests below look at the very
    // start of the text.
    if (startsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::string_view start =
        first == std::string::npos ? std::string_view() : std::string_view(text).substr(first);
    if (startsWith(start, "<")) {
        std::string root = rootElement(start);
        const std::size_t colon = root.find(':');
        // A prefix is dropped, so "svg:svg" counts as a drawing as well as "svg".
        const std::string local = colon == std::string::npos ? root : root.substr(colon + 1);
        if (local == "svg") return {OutputKind::svgSheet, "an SVG drawing"};
        if (lowered(root) == "html") return {std::nullopt, "an HTML page"};
        if (!root.empty()) return {std::nullopt, "an XML document (<" + root + ">)"};
    }
    // Every byte read has to be text, so binary data that happens to begin with "IN;" is not taken
    // for a job file. Markup without a visible root element also arrives here.
    const bool text_ = std::all_of(text.begin(), text.end(), isTextByte);
    if (text_ && (startsWith(start, "MD") || startsWith(start, "IN;") || startsWith(start, "IN ")))
        return {OutputKind::jobFile, "a job file (HPGL)"};
    return {std::nullopt, text_ ? "a text file" : "data of another kind"};
}

const char* expected(OutputKind kind) {
    switch (kind) {
        case OutputKind::svgSheet:
            return "an SVG sheet";
        case OutputKind::pdf:
            return "a PDF";
        case OutputKind::png:
            return "a PNG picture";
        case OutputKind::jobFile:
            return "a job file";
    }
    return "";
}

}  // namespace

std::optional<std::string> otherKindIn(const std::string& path, OutputKind kind) {
    if (!identityOf(path)) return std::nullopt;
    const std::string bytes = firstBytes(path);
    if (bytes.empty()) return std::nullopt;
    const Sniffed sniffed = sniff(bytes);
    // An empty kind equals no OutputKind, so a JPEG, for example, is reported whichever kind is to
    // be written.
    if (sniffed.kind == kind) return std::nullopt;
    return sniffed.description;
}

std::optional<std::string> describedKind(const std::string& path) {
    const std::string bytes = firstBytes(path);
    if (bytes.empty()) return std::nullopt;
    return sniff(bytes).description;
}

std::optional<std::string> notASheet(const std::string& path) {
    const std::string bytes = firstBytes(path);
    if (bytes.empty()) return std::nullopt;
    const Sniffed sniffed = sniff(bytes);
    if (sniffed.kind == OutputKind::svgSheet) return std::nullopt;
    const std::string held = path + " holds " + sniffed.description + ", not an SVG sheet";
    const std::string design = sniffed.description;
    // These phrases must match those in sniff letter for letter; rewording one there would
    // silently lose the hint here.
    if (design == "a PDF" || design == "a PNG picture" || design == "a JPEG picture")
        return held + ": a design, which `tarnis impose " + path +
               " --sheet A4 --out DIR` places on sheets with its cut line, ready for the other "
               "verbs";
    if (sniffed.kind == OutputKind::jobFile)
        return held + ": the plotter's job, which `tarnis cut` writes from a sheet; give the sheet";
    return std::nullopt;
}

void refuseReplacingOtherKind(const std::string& path, OutputKind kind,
                              const std::optional<FileIdentity>& input, bool force,
                              const char* instead) {
    // Compares device and inode, not names, so the input sheet is recognised through a link or
    // another spelling of its path. Without an input this exemption does not apply.
    if (force || (input && identityOf(path) == input)) return;
    if (const std::optional<std::string> held = otherKindIn(path, kind))
        throw UserError(path + " holds " + *held + ", not " + expected(kind) +
                        ": nothing written (" + instead + ", or --force to replace it)");
}

}  // namespace tarnis::cli
