// indexed_file through statx and stdio, for systems other than Windows.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "file_facts.h"
#include "input_file.h"

namespace kelvra::cli {

namespace {

// The Win32 error the attribute query would meet for the same cause.
std::uint32_t win32_error_of(int error) noexcept {
  switch (error) {
    case ENOENT: return 2;          // ERROR_FILE_NOT_FOUND
    case ENOTDIR: return 3;         // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM: return 5;           // ERROR_ACCESS_DENIED
    case ENOMEM: return 8;          // ERROR_NOT_ENOUGH_MEMORY
    case EINVAL: return 87;         // ERROR_INVALID_PARAMETER
    case ENAMETOOLONG: return 206;  // ERROR_FILENAME_EXCED_RANGE
    case ELOOP: return 1921;        // ERROR_CANT_RESOLVE_FILENAME
    default: return 31;             // ERROR_GEN_FAILURE
  }
}

// How much of a file is read at a time.
constexpr std::size_t read_block = 64 * 1024;

// Seconds since 1970 (UTC) as days since 30 December 1899, 25569 days earlier.
double ole_date_of(const statx_timestamp& time) noexcept {
  return 25569.0 + static_cast<double>(time.tv_sec) / 86400.0;
}

}  // namespace

result_code indexed_file::query_attributes(file_attributes& out) {
  struct statx status;
  if (statx(AT_FDCWD, name_.c_str(), 0, STATX_SIZE | STATX_MTIME | STATX_BTIME, &status) != 0) {
    failure_reason_ = std::strerror(errno);
    return static_cast<result_code>(0x80070000u | win32_error_of(errno));
  }
  out.size = status.stx_size;
  out.created = ole_date_of((status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime : status.stx_mtime);
  return s_ok;
}

bool indexed_file::read_bytes(byte_consumer& to) {
  // "-" is a file of that name here, not standard input: an indexed file has attributes.
  input_file input(name_ == "-" ? "./-" : name_);
  if (input.failed()) return false;
  const std::unique_ptr<char[]> block(new char[read_block]);
  for (;;) {
    const std::size_t got = input.read(block.get(), read_block);
    if (input.failed()) return false;
    if (got == 0 || !to.take(byte_view(block.get(), got))) return true;
  }
}

std::string indexed_file::display_name() const { return name_; }

}  // namespace kelvra::cli
