/*
 * Parses the property list in one forward pass and accepts a single exact layout. Reader hands out
 * the fields in order, parsePipl() gathers the properties in a map by key, and the values are
 * checked only after the last byte is accounted for, so their order in the list does not matter.
 * Every failed check throws, and parsePipl() turns the exception into nullopt and a reason.
 */
#include "pipl.h"

#include <map>
#include <stdexcept>

#include "ai_host.h"

namespace hostsim {
namespace {

// Reads little-endian fields front to back; running past the end throws.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    uint32_t u32() { return static_cast<uint32_t>(take(4)); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int16_t i16() { return static_cast<int16_t>(take(2)); }
    std::vector<uint8_t> bytes(size_t count) {
        need(count);
        std::vector<uint8_t> result(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                                    bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
        at_ += count;
        return result;
    }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    // The first byte is the lowest: 39 05 gives 0x39 | 0x05 << 8 = 0x0539. Widening each byte to
    // 64 bits before the shift keeps a high fourth byte out of an int's sign bit.
    uint64_t take(size_t count) {
        need(count);
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i) value |= uint64_t{bytes_[at_ + i]} << (8 * i);
        at_ += count;
        return value;
    }
    void need(size_t count) const {
        // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + count could for
        // a huge count.
        if (bytes_.size() - at_ < count) throw std::runtime_error("the property list ends early");
    }

    // Held by reference: the vector must outlive the reader.
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

constexpr uint32_t code(char a, char b, char c, char d) {
    return static_cast<uint32_t>(AI_FOURCC(a, b, c, d));
}

// A NUL-padded name; at least one NUL must end it within its data.
std::string paddedName(const std::vector<uint8_t>& data, const char* key) {
    std::string name(data.begin(), data.end());
    const size_t end = name.find('\0');
    // An end of 0 is an empty name, refused like one without a NUL.
    if (end == std::string::npos || end == 0) {
        throw std::runtime_error(std::string("'") + key + "' is not a NUL-padded name");
    }
    // Only padding may follow the name: "Go\0\0" gives "Go", while "Go\0x" is refused.
    for (size_t i = end; i < name.size(); ++i) {
        if (name[i] != '\0')
            throw std::runtime_error(std::string("'") + key + "' has bytes after its NUL");
    }
    return name.substr(0, end);
}

int32_t int32Of(const std::vector<uint8_t>& data, const char* key) {
    if (data.size() != 4) throw std::runtime_error(std::string("'") + key + "' is not 4 bytes");
    Reader reader(data);
    return reader.i32();
}

}  // namespace

std::optional<PiplInfo> parsePipl(const std::vector<uint8_t>& bytes, std::string* why) {
    try {
        Reader reader(bytes);
        if (reader.i16() != 1) throw std::runtime_error("the leading word is not 1");
        if (reader.i32() != 0) throw std::runtime_error("the version is not 0");
        const int32_t count = reader.i32();
        if (count != 4) throw std::runtime_error("the property count is not 4");
        // A repeated key overwrites the earlier entry. With exactly four properties read and four
        // different keys looked up below, a duplicate or unknown key always leaves one of them
        // missing, and that lookup throws.
        std::map<uint32_t, std::vector<uint8_t>> properties;
        for (int32_t i = 0; i < count; ++i) {
            if (reader.u32() != code('A', 'D', 'B', 'E')) {
                throw std::runtime_error("a property's vendor is not 'ADBE'");
            }
            const uint32_t key = reader.u32();
            if (reader.i32() != 0) throw std::runtime_error("a property's id is not 0");
            const int32_t length = reader.i32();
            // Checked before the cast to size_t, which would turn -1 into a huge count.
            if (length < 0) throw std::runtime_error("a property's length is negative");
            // The next property starts directly after these bytes; no alignment padding is
            // skipped.
            properties[key] = reader.bytes(static_cast<size_t>(length));
        }
        if (!reader.atEnd()) throw std::runtime_error("bytes follow the last property");
        auto property = [&properties](uint32_t key, const char* name) {
            auto found = properties.find(key);
            if (found == properties.end()) {
                throw std::runtime_error(std::string("no '") + name + "' property");
            }
            // Returns a copy, which lasts until the end of the expression that uses it.
            return found->second;
        };
        if (static_cast<uint32_t>(int32Of(property(code('k', 'i', 'n', 'd'), "kind"), "kind")) !=
            code('S', 'P', 'E', 'A')) {
            throw std::runtime_error("'kind' is not 'SPEA'");
        }
        if (int32Of(property(code('i', 'v', 'r', 's'), "ivrs"), "ivrs") != 2) {
            throw std::runtime_error("'ivrs' is not 2");
        }
        PiplInfo info;
        info.entryPoint = paddedName(property(code('w', 'x', '8', '6'), "wx86"), "wx86");
        info.pluginName = paddedName(property(code('p', 'i', 'n', 'm'), "pinm"), "pinm");
        return info;
    } catch (const std::exception& error) {
        // Written only on failure; after a success the caller's string is unchanged.
        if (why) *why = error.what();
        return std::nullopt;
    }
}

}  // namespace hostsim
