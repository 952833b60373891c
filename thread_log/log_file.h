#pragma once
// A thread log as a file: the two things the indexing rules ask of it, its attributes and its
// bytes. The component reads it through the Windows file calls (windows_log_file.h), the
// command-line tool through the calls of the system it runs on.
#include <cstdint>

#include "result_code.h"
#include "text.h"

namespace kelvra {

struct file_attributes {
  std::uint64_t size = 0;  // the whole size, in bytes
  // The creation time (not the last-write time) as an OLE Automation date in UTC: days since
  // 30 December 1899, whole seconds. 0 when the time cannot be converted.
  double created = 0;
};

class log_file {
 public:
  // The file's attributes; on failure the HRESULT of the reason (0x80070002: no such file).
  virtual result_code query_attributes(file_attributes& out) = 0;
  // Every byte of the file, to its end; none when it cannot be opened or read whole. Throws
  // std::bad_alloc only.
  virtual byte_text read_bytes() = 0;

 protected:
  ~log_file() = default;
};

}  // namespace kelvra
