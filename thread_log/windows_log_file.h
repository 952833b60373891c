#pragma once
// A thread log read through the Windows file calls, by its UTF-16 path: the attribute query and
// the whole-file read that HandleFile uses, and kelvra index with it on Windows.
#include "log_file.h"

namespace kelvra {

class windows_log_file final : public log_file {
 public:
  // path must outlive the object.
  explicit windows_log_file(const wchar_t* path) noexcept : path_(path) {}

  result_code query_attributes(file_attributes& out) override;
  bool read_bytes(byte_consumer& to) override;

 private:
  const wchar_t* path_;
};

}  // namespace kelvra
