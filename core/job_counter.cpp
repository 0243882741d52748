#include "job_counter.h"

#include <vector>

namespace tarnis {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// One line of the file, without its line break, and where it starts in the text.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;   // end of the line's text, before "\r\n" or "\n"
    std::size_t next = 0;  // start of the following line
};

std::vector<Line> linesOf(std::string_view text) {
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t newline = text.find('\n', begin);
        const std::size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
        std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        if (end > begin && text[end - 1] == '\r') --end;
        lines.push_back({begin, end, next});
        begin = next;
    }
    return lines;
}

// "[name]" gives name; any other line gives nothing.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trimmed(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimmed(line.substr(1, close - 1));
}

// The key of a "key=value" line.
std::optional<std::string_view> keyName(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return trimmed(line.substr(0, equals));
}

// Where the counter's section and key are in a file's lines.
struct CounterPlace {
    std::optional<std::size_t> section;  // index of the section's header line
    std::optional<std::size_t> key;      // index of the key's line
    std::size_t sectionEnd = 0;          // one past the section's last non-blank line
};

CounterPlace findCounter(std::string_view text, const std::vector<Line>& lines) {
    CounterPlace place;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
        if (const std::optional<std::string_view> name = sectionName(line)) {
            if (place.section) break;  // the first section of that name is the one read
            inside = sameIgnoringCase(*name, kJobCounterSection);
            if (inside) {
                place.section = i;
                place.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inside) continue;
        if (!trimmed(line).empty()) place.sectionEnd = i + 1;
        const std::optional<std::string_view> key = keyName(line);
        if (!place.key && key && sameIgnoringCase(*key, kJobCounterKey)) place.key = i;
    }
    return place;
}

std::string_view lineBreakOf(std::string_view text, const std::vector<Line>& lines) {
    if (lines.empty() || lines.front().next == lines.front().end) return "\r\n";
    return text[lines.front().end] == '\r' ? "\r\n" : "\n";
}

}  // namespace

std::optional<long long> parseJobCounter(std::string_view value) {
    if (value.empty()) return std::nullopt;
    long long counter = 0;
    for (const char c : value) {
        // Past kLastJobCounter the value is already refused; stopping there keeps it from
        // overflowing.
        if (c < '0' || c > '9' || counter > kLastJobCounter) return std::nullopt;
        counter = counter * 10 + (c - '0');
    }
    return counter;
}

std::optional<std::string> jobNumberAfter(std::optional<long long> counter) {
    if (!counter || *counter < 0 || *counter > kLastJobCounter) return std::nullopt;
    return std::to_string(*counter + 1);
}

std::string counterValueIn(std::string_view iniText) {
    const std::vector<Line> lines = linesOf(iniText);
    const CounterPlace place = findCounter(iniText, lines);
    if (!place.key) return {};
    const Line& line = lines[*place.key];
    std::string_view value = iniText.substr(line.begin, line.end - line.begin);
    value = trimmed(value.substr(value.find('=') + 1));
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string withCounterValue(std::string_view iniText, std::string_view number) {
    const std::vector<Line> lines = linesOf(iniText);
    const CounterPlace place = findCounter(iniText, lines);
    const std::string_view lineBreak = lineBreakOf(iniText, lines);
    std::string entry = std::string(kJobCounterKey) + "=" + std::string(number);

    if (place.key) {
        const Line& line = lines[*place.key];
        return std::string(iniText.substr(0, line.begin)) + entry +
               std::string(iniText.substr(line.end));
    }
    if (place.section) {
        // After the section's last non-blank line, which may be the last line without a break.
        const Line& last = lines[place.sectionEnd - 1];
        const bool hasBreak = last.next != last.end;
        std::string text(iniText.substr(0, last.end));
        text += lineBreak;
        text += entry;
        if (hasBreak)
            text += std::string(iniText.substr(last.end));
        else
            text += lineBreak;
        return text;
    }
    std::string text(iniText);
    if (!text.empty() && text.back() != '\n') text += lineBreak;
    text += "[" + std::string(kJobCounterSection) + "]";
    text += lineBreak;
    text += entry;
    text += lineBreak;
    return text;
}

}  // namespace tarnis
