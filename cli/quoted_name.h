#pragma once
// A file name as one field of a line of output, and in every message on standard error: a name
// that holds a control character (a line feed or a tab could forge a line or a field, an escape
// sequence could rewrite the user's terminal) is written quoted as in C, every other name as it
// is.
#include <string>
#include <string_view>

namespace kelvra::cli {

// text as "..." with \n, \t, \\ and \" inside and every other control byte (below 0x20, and
// 0x7F) as a backslash and three octal digits (\033).
std::string c_quoted(std::string_view text);

// name itself when it holds no control byte; else c_quoted(name).
std::string quoted_name(std::string_view name);

}  // namespace kelvra::cli
