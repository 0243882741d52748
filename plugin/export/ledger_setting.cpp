// The ledger's key, read with the Windows profile call that reads the counter's.
#include "ledger_setting.h"

#include <windows.h>

#include <vector>

#include "job_ledger_contract.h"

namespace tarnis {

namespace {

// Room for any connection string a shop writes; a value that fills it was cut short.
constexpr DWORD kSettingBuffer = 4096;

}  // namespace

LedgerSetting readLedgerSetting(const char* settingsFile) {
    const std::string section(kJobCounterSection);
    const std::string key(kLedgerKey);
    std::vector<char> value(kSettingBuffer);
    const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value.data(),
                                                  kSettingBuffer, settingsFile);
    LedgerSetting setting;
    if (length >= kSettingBuffer - 1)
        setting.kind = LedgerSetting::Kind::Unreadable;
    else if (length > 0) {
        setting.kind = LedgerSetting::Kind::Connection;
        setting.connection.assign(value.data(), length);
    }
    SecureZeroMemory(value.data(), value.size());
    return setting;
}

}  // namespace tarnis
