#pragma once
// A thread log read through the Windows file calls, by its UTF-16 path: the attribute query and
// the bounded read that HandleFile uses, and kelvra index with it on Windows.
#include <string>
#include <string_view>

#include "log_file.h"

namespace kelvra {

class windows_log_file final : public log_file {
 public:
  // path is every unit the caller gave, a U+0000 among them included. Throws std::bad_alloc.
  explicit windows_log_file(std::wstring_view path) : path_(path) {}

  // A path that holds a U+0000 names no file (the file calls would see only the part before
  // it): HRESULT_FROM_WIN32(ERROR_INVALID_NAME).
  result_code query_attributes(file_attributes& out) override;
  file_read read_bytes(std::size_t at_most, byte_consumer& to) override;

 private:
  std::wstring path_;
};

}  // namespace kelvra
