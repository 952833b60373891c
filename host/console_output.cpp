#include "console_output.h"

#include <string>

namespace kelvra::host {

bool write_utf8(DWORD stream, std::string_view text) {
  const HANDLE out = GetStdHandle(stream);
  if (out == INVALID_HANDLE_VALUE || out == nullptr) return false;
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), units);
    DWORD written = 0;
    return WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
           written == wide.size();
  }
  for (DWORD offset = 0; offset < text.size();) {
    DWORD written = 0;
    if (!WriteFile(out, text.data() + offset, static_cast<DWORD>(text.size() - offset), &written,
                   nullptr) ||
        written == 0) {
      return false;
    }
    offset += written;
  }
  return true;
}

}  // namespace kelvra::host
