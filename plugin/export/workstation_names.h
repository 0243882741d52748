// Who asks the ledger for a number, as Windows names them.
#pragma once

#include <string>

namespace tarnis {

// The workstation's name and the user's, as Windows gives them; empty when it gives none.
std::wstring workstationName();
std::wstring workstationUser();

}  // namespace tarnis
