/*
 * Converts file names between the UTF-16 of Windows calls and the UTF-8 of the commands, one
 * function for each direction.
 */
#include "windows_file_name.h"

#include <windows.h>

#include <cwchar>

#include "utf8_encode.h"

namespace kelvra {

std::string utf8_file_name(const wchar_t* name) {
  return to_utf8(utf16_view(reinterpret_cast<const char16_t*>(name), std::wcslen(name)));
}

std::wstring windows_file_name(const std::string& name) {
  const int size = static_cast<int>(name.size());
  // Without a buffer this call only measures; an empty name yields 0 and so an empty result.
  const int length = MultiByteToWideChar(CP_UTF8, 0, name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.data(), size, wide.data(), length);
  return wide;
}

}  // namespace kelvra
