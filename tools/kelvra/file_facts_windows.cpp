// indexed_file on Windows: the component's own attribute query and bounded read, so that
// kelvra index sees a file exactly as HandleFile does.
#include <windows.h>

#include "file_facts.h"
#include "utf8_encode.h"
#include "windows_log_file.h"

namespace kelvra::cli {

namespace {

// The program's arguments come in the ANSI code page; the component takes UTF-16 paths.
std::wstring wide_name(const std::string& name) {
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
  return wide;
}

}  // namespace

result_code indexed_file::query_attributes(file_attributes& out) {
  return windows_log_file(wide_name(name_)).query_attributes(out);
}

file_bytes indexed_file::read_bytes(std::size_t at_most) {
  return windows_log_file(wide_name(name_)).read_bytes(at_most);
}

std::string indexed_file::display_name() const {
  const std::wstring wide = wide_name(name_);
  return to_utf8(utf16_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace kelvra::cli
