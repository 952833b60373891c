#pragma once
// A file named on the command line as kelvra index reads it: its attributes (size and creation
// time) and its bytes. On Windows through the component's own file access (windows_log_file);
// elsewhere through statx and a regular_file, which opens without waiting and reads
// nothing but regular files.
#include <string>
#include <utility>

#include "log_file.h"
#ifdef _WIN32
#include <optional>

#include "windows_log_file.h"
#endif

namespace kelvra::cli {

class indexed_file final : public log_file {
 public:
  explicit indexed_file(std::string name) : name_(std::move(name)) {}

  // On failure the HRESULT HandleFile returns when the attribute query fails (0x80070002: no
  // such file). Where the file system keeps no creation time, the last-modification time.
  result_code query_attributes(file_attributes& out) override;
  // The file's first at_most bytes, a block at a time (make_index_record asks for one byte more
  // than the limit, whatever size the file system reported), or the HRESULT of the reason it
  // cannot be opened or read.
  file_read read_bytes(std::size_t at_most, byte_consumer& to) override;

  // The file name as UTF-8, for output.
  std::string display_name() const;
  // Why the attribute query or the read failed, for the user ("No such file or directory").
  const std::string& failure_reason() const noexcept { return failure_reason_; }

 private:
  std::string name_;
  std::string failure_reason_;
#ifdef _WIN32
  // The file as the component reads it, opened once for its attributes and its bytes.
  windows_log_file& file();
  std::optional<windows_log_file> file_;
#endif
};

}  // namespace kelvra::cli
