#pragma once
// A thread log read through the Windows file calls, by its UTF-16 path: the attributes and the
// bounded read that HandleFile uses, and kelvra index with it on Windows. The file is opened
// once: its attributes are asked through the handle it is then read by, and they are the
// file's version before the read.
#include <optional>
#include <string>
#include <string_view>

#include "log_file.h"
#include "windows_file_bytes.h"

namespace kelvra {

class windows_log_file final : public log_file {
 public:
  // path is every unit the caller gave, a U+0000 among them included. Throws std::bad_alloc.
  explicit windows_log_file(std::wstring_view path) : path_(path) {}

  // Opens the file. A disk file's attributes come through its handle; what cannot be opened as
  // one (a directory, a device, a file held open without read sharing) has them asked by its
  // path, as before any open, and its read then gives the reason or no bytes. A path that holds
  // a U+0000 names no file (the file calls would see only the part before it):
  // HRESULT_FROM_WIN32(ERROR_INVALID_NAME).
  result_code query_attributes(file_attributes& out) override;
  // Reads the file opened for its attributes (opened now if they were not asked), then closes
  // it. Its version before is the one its attributes were taken with.
  file_read read_bytes(std::size_t at_most, byte_consumer& to) override;

 private:
  // Opens the file and, for a disk file, takes its attributes and version through the handle.
  result_code open(file_attributes& out);

  std::wstring path_;
  // Set by open.
  std::optional<opened_file> opened_;
  file_version before_;
};

}  // namespace kelvra
