/*
 * Asks Windows who is at this workstation; a failed call gives an empty string.
 */
#include "workstation_names.h"

#include <windows.h>

namespace tarnis {

std::wstring workstationName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    // On success GetComputerNameW leaves the terminating null out of the length, unlike
    // GetUserNameW below.
    return GetComputerNameW(name, &length) ? std::wstring(name, length) : std::wstring();
}

std::wstring workstationUser() {
    wchar_t name[256 + 1] = {};
    DWORD length = 256 + 1;
    // The length counts the terminating null.
    return GetUserNameW(name, &length) && length > 0 ? std::wstring(name, length - 1)
                                                     : std::wstring();
}

}  // namespace tarnis
