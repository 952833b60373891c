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

// Takes a file's bytes as they are read, a block at a time and in order.
class byte_consumer {
 public:
  // The next bytes of the file; false when no more are wanted. Throws std::bad_alloc only.
  virtual bool take(byte_view block) = 0;

 protected:
  ~byte_consumer() = default;
};

// The file as the handle it is read through sees it, just before its first byte is read and
// again after its last: a writer at work in between changes one or both.
struct file_version {
  std::uint64_t size = 0;
  // The last-write time in the file system's own units; only compared. It may be coarse, so
  // that a write leaves it as it was.
  std::int64_t last_write = 0;

  friend bool operator==(const file_version&, const file_version&) = default;
};

// What reading a file found, its bytes having gone to a byte_consumer.
struct file_read {
  // The HRESULT of the reason the file could not be opened or read; S_OK when it was read.
  // After a failure part-way, what the consumer was handed is not the whole file.
  result_code failure = s_ok;
  // The path leads to no file that ends (a device, a pipe): nothing was read.
  bool not_a_file = false;
  // The file through its handle before and after the read; equal when nothing is known.
  file_version before;
  file_version after;
};

class log_file {
 public:
  // The file's attributes; on failure the HRESULT of the reason (0x80070002: no such file).
  virtual result_code query_attributes(file_attributes& out) = 0;
  // Hands the file's bytes from its start to `to`, a block at a time, never more than at_most
  // of them whatever size the attributes said, until its end or until `to` wants no more.
  // Throws std::bad_alloc only.
  virtual file_read read_bytes(std::size_t at_most, byte_consumer& to) = 0;

 protected:
  ~log_file() = default;
};

}  // namespace kelvra
