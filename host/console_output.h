#pragma once
// Writing UTF-8 text to standard output or standard error: to a console as UTF-16 (so the
// console's code page does not matter), to a file or a pipe as the UTF-8 bytes themselves.
#include <windows.h>

#include <string_view>

namespace kelvra::host {

// stream is STD_OUTPUT_HANDLE or STD_ERROR_HANDLE. False when the text could not be written
// whole.
bool write_utf8(DWORD stream, std::string_view text);

}  // namespace kelvra::host
