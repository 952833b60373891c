#pragma once
// File names on Windows: the system hands them over and opens them in UTF-16; the commands carry
// them in UTF-8, as on every other system, so a name in any script reaches the file it names.
// Every open of a named file on Windows goes through windows_file_name, never the ANSI code page.
#include <string>

namespace kelvra {

// The UTF-8 form of a name the system gave (an argument of the program).
std::string utf8_file_name(const wchar_t* name);

// The UTF-16 form of a name the commands carry, for opening it; a byte that is no UTF-8 becomes
// U+FFFD.
std::wstring windows_file_name(const std::string& name);

}  // namespace kelvra
