#pragma once
// A file opened for reading by name only if it is a regular file: the open never waits (a FIFO
// without a writer, a device), and what is no regular file is refused before a byte is read,
// since it may never end or may wait for input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "log_file.h"

namespace kelvra {

class regular_file {
 public:
  enum class state {
    open,         // a regular file, ready to be read
    cannot_open,  // the open or the status query failed: error() says why
    directory,    // a directory, which holds no bytes to read
    not_regular,  // a FIFO, a device, a socket: not read
  };

  explicit regular_file(const std::string& name) noexcept;
  ~regular_file();
  regular_file(const regular_file&) = delete;
  regular_file& operator=(const regular_file&) = delete;

  state status() const noexcept { return state_; }
  // The errno value of a failed open or read.
  int error() const noexcept { return error_; }
  // Why the file is not read, for the user: the system's text for error(), "Is a directory",
  // "not a regular file". Empty while the file is open and no read has failed.
  std::string reason() const;

  // The size the file reported when it was opened.
  std::uint64_t opened_size() const noexcept { return opened_size_; }
  // The size and last-write time through the handle, now; zero when the query fails.
  file_version version() const noexcept;

  // Reads up to size bytes to out: fewer only at the end of the file or when reading failed
  // (then error() is set). Returns the number read.
  std::size_t read(char* out, std::size_t size) noexcept;
  bool read_failed() const noexcept { return read_failed_; }

 private:
  int descriptor_ = -1;
  state state_ = state::cannot_open;
  int error_ = 0;
  bool read_failed_ = false;
  std::uint64_t opened_size_ = 0;
};

}  // namespace kelvra
