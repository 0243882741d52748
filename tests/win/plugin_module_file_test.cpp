// The module's property list and version resource, read from every build's file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plugin_under_test.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low byte first, whatever the byte order of the machine: 4 becomes 04 00 00 00.
void put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Four-character codes go in as little-endian integers: their characters appear reversed.
void putCode(Bytes& out, const char (&code)[5]) {
    // Starts at index 3 to leave out the terminating zero; "kind" is written as d, n, i, k. The
    // array type lets only literals of four characters compile.
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<unsigned char>(code[i]));
}

// A property is a 16-byte header (vendor code, key, a zero, data length) followed by its data. No
// padding is added here, so callers pass data whose length is already a multiple of 4.
void putProperty(Bytes& out, const char (&key)[5], const Bytes& data) {
    putCode(out, "ADBE");
    putCode(out, key);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// The text must not be longer than size, or the copy would run past the buffer. The rest stays
// zero: "PluginMain" in 12 bytes ends with two zeros, "MyPlugin" with four.
Bytes paddedText(const char* text, size_t size) {
    Bytes bytes(size, 0);
    std::memcpy(bytes.data(), text, std::strlen(text));
    return bytes;
}

Bytes expectedPropertyList() {
    Bytes pipl = {1, 0};
    put32(pipl, 0);
    // The number of properties that follow; it has to change with the putProperty calls below. In
    // all the list is 10 + 20 + 20 + 28 + 28 = 106 bytes.
    put32(pipl, 4);
    Bytes kind;
    putCode(kind, "SPEA");
    putProperty(pipl, "kind", kind);
    Bytes version;
    put32(version, 2);
    putProperty(pipl, "ivrs", version);
    putProperty(pipl, "wx86", paddedText("PluginMain", 12));
    putProperty(pipl, "pinm", paddedText("MyPlugin", 12));
    return pipl;
}

// Maps the module as data, so none of its code runs and no host is needed, and unmaps it at the
// end of the scope.
struct DataModule {
    HMODULE handle;
    explicit DataModule(const std::string& path)
        : handle(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~DataModule() {
        if (handle) FreeLibrary(handle);
    }
};

class ModuleFile : public ::testing::TestWithParam<int> {};

TEST_P(ModuleFile, CarriesThePropertyListByteForByte) {
    const DataModule module(tarnis_test::pluginPath(GetParam()));
    ASSERT_NE(module.handle, nullptr);
    // Asks for the language explicitly: UK English is 2 << 10 | 9 = 2057.
    HRSRC resource = FindResourceExA(module.handle, "PIPL", MAKEINTRESOURCEA(16000),
                                     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK));
    ASSERT_NE(resource, nullptr) << "no PIPL 16000 in language 2057";
    const auto* data = static_cast<const unsigned char*>(
        LockResource(LoadResource(module.handle, resource)));
    // Copies the whole resource, so surplus bytes at its end fail the comparison too.
    const Bytes actual(data, data + SizeofResource(module.handle, resource));
    EXPECT_EQ(actual, expectedPropertyList());
}

std::string versionString(const Bytes& info, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    // The key's middle part is language 0409 and code page 04e4, which is 1252 in decimal: the
    // same pair the test below expects under Translation.
    const std::string key = std::string("\\StringFileInfo\\040904e4\\") + name;
    // A missing entry becomes a readable text in the failure message; building a string from the
    // null pointer would be undefined.
    if (!VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
        return "<missing>";
    return std::string(value);
}

TEST_P(ModuleFile, CarriesTheVersionResource) {
    const std::string path = tarnis_test::pluginPath(GetParam());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    Bytes info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

    EXPECT_EQ(versionString(info, "FileDescription"), "Adobe Illustrator SDK Plug-in");
    EXPECT_EQ(versionString(info, "InternalName"), "MyPlugin");
    EXPECT_EQ(versionString(info, "OriginalFilename"), "MyPlugin.aip");
    EXPECT_EQ(versionString(info, "ProductName"), "Adobe Illustrator");
    EXPECT_EQ(versionString(info, "FileVersion"), "18.0");
    EXPECT_EQ(versionString(info, "ProductVersion"), "18.0");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The high word is the major version and the low word the minor one: 18.0 is 0x00120000.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 18));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1252);
}

INSTANTIATE_TEST_SUITE_P(Years, ModuleFile, ::testing::ValuesIn(tarnis_test::kYears));

}  // namespace
