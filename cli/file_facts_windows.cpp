// indexed_file on Windows: the component's own attribute query and bounded read, so that
// kelvra index sees a file exactly as HandleFile does.
#include <windows.h>

#include <cstdio>

#include "file_facts.h"
#include "utf8_encode.h"
#include "windows_file_name.h"
#include "windows_log_file.h"

namespace kelvra::cli {

namespace {

// The system's message for a failed query, without its line end; the HRESULT in hexadecimal
// when the system has none.
std::string message_of(HRESULT failure) {
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(failure), 0, text, sizeof text, nullptr);
  while (length > 0 &&
         (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.'))
    --length;
  if (length == 0)
    length = static_cast<DWORD>(std::snprintf(text, sizeof text, "error 0x%08lX", failure));
  return std::string(text, length);
}

}  // namespace

windows_log_file& indexed_file::file() {
  if (!file_) file_.emplace(windows_file_name(name_));
  return *file_;
}

result_code indexed_file::query_attributes(file_attributes& out) {
  const result_code query = file().query_attributes(out);
  if (is_failure(query)) failure_reason_ = message_of(static_cast<HRESULT>(query));
  return query;
}

file_read indexed_file::read_bytes(std::size_t at_most, byte_consumer& to) {
  const file_read read = file().read_bytes(at_most, to);
  if (is_failure(read.failure)) failure_reason_ = message_of(static_cast<HRESULT>(read.failure));
  return read;
}

std::string indexed_file::display_name() const {
  const std::wstring wide = windows_file_name(name_);
  return to_utf8(utf16_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace kelvra::cli
