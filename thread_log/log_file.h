#pragma once
// A thread log as a file: the two things the indexing rules ask of it, its attributes and its
// bytes. The component reads it through the Windows file calls (windows_log_file.h), the
// command-line tool through the calls of the system it runs on.
#include <cstddef>
#include <cstdint>

#include "result_code.h"
#include "text.h"

namespace kelvra {

struct file_attributes {
  std::uint64_t size = 0;  // the whole size, in bytes
  // The creation time (not the last-write time) as an OLE Automation date in UTC: days since
  // 30 December 1899, whole seconds. 0 when the time cannot be converted.
  double created = 0;
  // The path names a directory, which has attributes but no bytes to read.
  bool directory = false;
};

// What reading a file found: its first bytes, or why there are none.
struct file_bytes {
  // The HRESULT of the reason the file could not be opened or read; S_OK when it was read.
  result_code failure = s_ok;
  // The path leads to no file that ends (a device, a pipe): nothing was read.
  bool not_a_file = false;
  // The bytes from the start of the file, as many as it has up to the number asked for; empty
  // unless the whole read succeeded, so half a file is never taken for the whole.
  byte_text bytes;
};

class log_file {
 public:
  // The file's attributes; on failure the HRESULT of the reason (0x80070002: no such file).
  virtual result_code query_attributes(file_attributes& out) = 0;
  // The file's bytes from its start, never more than at_most of them, whatever size the
  // attributes said. Throws std::bad_alloc only.
  virtual file_bytes read_bytes(std::size_t at_most) = 0;

 protected:
  ~log_file() = default;
};

}  // namespace kelvra
