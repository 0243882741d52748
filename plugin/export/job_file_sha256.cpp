// The job file's SHA-256 through Windows' own hashing (BCrypt), read in blocks.
#include "job_file_sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <vector>

#include "kernel_handle.h"
#include "unique_handle.h"

namespace tarnis {

namespace {

// Streams a file through a Windows hash object block by block and counts the bytes as they pass,
// so size and digest come from one read. The hash is declared after the algorithm it was created
// from, so it is destroyed first on every return.
void closeAlgorithm(BCRYPT_ALG_HANDLE algorithm) {
    BCryptCloseAlgorithmProvider(algorithm, 0);
}
using Algorithm = UniqueHandle<BCRYPT_ALG_HANDLE, closeAlgorithm>;

void destroyHash(BCRYPT_HASH_HANDLE hash) {
    BCryptDestroyHash(hash);
}
using Hash = UniqueHandle<BCRYPT_HASH_HANDLE, destroyHash>;

std::string hexadecimal(const unsigned char* bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        // The high half comes first and zeros are kept: byte 0x0A gives "0" then "a", so 32 bytes
        // make 64 digits.
        text += "0123456789abcdef"[bytes[i] >> 4];
        text += "0123456789abcdef"[bytes[i] & 15];
    }
    return text;
}

}  // namespace

std::optional<LedgerJobFile> describeJobFile(const std::wstring& path) {
    // Sharing only reads makes the open fail while a writer has the file, and keeps writers out
    // until the hash is done.
    const KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return std::nullopt;
    BCRYPT_ALG_HANDLE algorithmHandle = nullptr;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&algorithmHandle, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return std::nullopt;
    const Algorithm algorithm(algorithmHandle);
    BCRYPT_HASH_HANDLE hashHandle = nullptr;
    if (!BCRYPT_SUCCESS(BCryptCreateHash(algorithm.get(), &hashHandle, nullptr, 0, nullptr, 0, 0)))
        return std::nullopt;
    const Hash hash(hashHandle);

    LedgerJobFile described;
    described.path = path;
    std::vector<unsigned char> block(64 * 1024);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &read, nullptr))
            return std::nullopt;
        if (read == 0) break;
        // Only the bytes just read are hashed, as a short block leaves older data behind it:
        // 100000 bytes arrive as 65536, then 34464.
        if (!BCRYPT_SUCCESS(BCryptHashData(hash.get(), block.data(), read, 0))) return std::nullopt;
        described.size += read;
    }
    unsigned char digest[32] = {};
    // The length passed must equal the digest's, 32 bytes for SHA-256, or the call fails.
    if (!BCRYPT_SUCCESS(BCryptFinishHash(hash.get(), digest, sizeof digest, 0)))
        return std::nullopt;
    described.sha256 = hexadecimal(digest, sizeof digest);
    return described;
}

}  // namespace tarnis
