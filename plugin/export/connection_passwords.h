// Passwords kept out of what the operator reads: a driver's message can quote the connection
// string that holds one.
#pragma once

#include <string>

namespace tarnis {

// `text` with every password that the ODBC connection string `connection` holds ("PWD=value;" or
// "Password={value}") replaced by "***", so that no message shows one.
std::string withoutPasswords(std::string text, const std::string& connection);

}  // namespace tarnis
