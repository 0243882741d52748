// A job file as the ledger records it: its name, size and SHA-256, read back from the disk.
#pragma once

#include <optional>
#include <string>

namespace tarnis {

// The job file as the ledger records it.
struct LedgerJobFile {
    std::wstring path;
    long long size = 0;
    std::string sha256;  // 64 lowercase hexadecimal digits
};

// The size and SHA-256 of the file at `path`, read whole; nothing when it cannot be read.
std::optional<LedgerJobFile> describeJobFile(const std::wstring& path);

}  // namespace tarnis
