#pragma once
// Reading a command's input: a named file, or standard input for "-", a piece at a time, so that
// no command holds more of its input than it needs.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "text.h"

namespace kelvra::cli {

class input_file {
 public:
  // Opens the file named, or standard input for "-", for reading in binary mode.
  explicit input_file(const std::string& name);
  ~input_file();
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;

  // Reads up to size bytes to out; fewer only at the end of the input or when reading failed.
  // Returns the number read.
  std::size_t read(char* out, std::size_t size) noexcept;

  // Appends the next bytes of the input to out, at most limit of them: all that are left when
  // there are fewer. out grows as the bytes arrive, so a large limit costs memory only when the
  // input is that long; room for a file's reported size is made at once. Returns false when
  // reading failed. Throws std::bad_alloc only, also when out would outgrow what a string can
  // hold.
  bool read_at_most(std::uint64_t limit, byte_text& out);

  // True when the input could not be opened or a read failed.
  bool failed() const noexcept { return failed_; }
  // Why, when failed ("No such file or directory"), and as the errno value.
  const char* failure() const noexcept;
  int error_number() const noexcept { return error_; }

 private:
  std::FILE* file_ = nullptr;
  bool owned_ = false;
  // The size a named regular file reported when opened; 0 for anything else.
  std::uint64_t reported_size_ = 0;
  bool failed_ = false;
  int error_ = 0;
};

// Prints "kelvra: NAME: REASON" on standard error, NAME as quoted_name gives it.
void report_error(std::string_view name, std::string_view reason);

}  // namespace kelvra::cli
