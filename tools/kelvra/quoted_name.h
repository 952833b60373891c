#pragma once
// A file name as one field of a line of output: a name that holds a control character (a line
// feed or a tab could forge a line or a field) is written quoted as in C, every other name as
// it is.
#include <string>
#include <string_view>

namespace kelvra::cli {

// name itself when it holds no byte below 0x20 and no 0x7F; else "..." with \n, \t, \\ and \"
// inside and every other control byte as a backslash and three octal digits (\033).
std::string quoted_name(std::string_view name);

}  // namespace kelvra::cli
