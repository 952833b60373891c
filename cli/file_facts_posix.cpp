// indexed_file through statx and a regular_file, for systems other than Windows.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "file_facts.h"
#include "regular_file.h"
#include "result_code.h"

namespace kelvra::cli {

namespace {

// The Win32 error the attribute query would meet for the same cause.
std::uint32_t win32_error_of(int error) noexcept {
  switch (error) {
    case ENOENT:
      return 2;  // ERROR_FILE_NOT_FOUND
    case ENOTDIR:
      return 3;  // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM:
      return 5;  // ERROR_ACCESS_DENIED
    case ENOMEM:
      return 8;  // ERROR_NOT_ENOUGH_MEMORY
    case EINVAL:
      return 87;  // ERROR_INVALID_PARAMETER
    case ENAMETOOLONG:
      return 206;  // ERROR_FILENAME_EXCED_RANGE
    case ELOOP:
      return 1921;  // ERROR_CANT_RESOLVE_FILENAME
    default:
      return 31;  // ERROR_GEN_FAILURE
  }
}

// How much of a file is read at a time.
constexpr std::size_t read_block = 64 * 1024;

// The HRESULT the Windows file calls would give for the same cause.
result_code hresult_of(int error) noexcept { return hresult_from_win32(win32_error_of(error)); }

// Seconds since 1970 (UTC) as an OLE Automation date, computed as the platform's
// SystemTimeToVariantTime computes it, so the two agree to the last bit: the day number (1970 is
// day 25569 after 30 December 1899), then hours / 24, minutes / 1440 and seconds / 86400 added one
// after the other, subtracted for days before day 0 as OLE dates count them. The 32-bit platform
// code keeps the sum in the x87 unit's extended precision and rounds it to a double once, at the
// end; long double is that precision here (x86), and a plain double sum differs in the last bit
// for about a third of the seconds of a day.
double ole_date_of(const statx_timestamp& time) noexcept {
  std::int64_t days = time.tv_sec / 86400;
  std::int64_t seconds = time.tv_sec % 86400;
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  long double date = static_cast<long double>(days + 25569);
  const long double sign = date < 0 ? -1.0L : 1.0L;
  // Whole hours, then whole minutes, then seconds, as SystemTimeToVariantTime adds them.
  // NOLINTNEXTLINE(bugprone-integer-division)
  date += static_cast<long double>(seconds / 3600) / 24.0L * sign;
  date += static_cast<long double>(seconds / 60 % 60) / 1440.0L * sign;
  date += static_cast<long double>(seconds % 60) / 86400.0L * sign;
  return static_cast<double>(date);
}

}  // namespace

result_code indexed_file::query_attributes(file_attributes& out) {
  struct statx status;
  if (statx(AT_FDCWD, name_.c_str(), 0, STATX_TYPE | STATX_SIZE | STATX_MTIME, &status) != 0) {
    failure_reason_ = std::strerror(errno);
    return hresult_of(errno);
  }
  out.size = status.stx_size;
  out.directory = S_ISDIR(status.stx_mode);
  // The time the Windows layer on this system (Wine) reports as a file's creation time is its
  // last-modification time, so the component running there and this tool give one date.
  out.created = ole_date_of(status.stx_mtime);
  return s_ok;
}

file_read indexed_file::read_bytes(std::size_t at_most, byte_consumer& to) {
  file_read result;
  // "-" is a file of that name here, not standard input: an indexed file has attributes.
  regular_file input(name_);
  if (input.status() == regular_file::state::cannot_open) {
    failure_reason_ = input.reason();
    result.failure = hresult_of(input.error());
    return result;
  }
  // A FIFO, a device or a socket may never end or wait for a writer: the component reads none.
  if (input.status() != regular_file::state::open) {
    result.not_a_file = true;
    return result;
  }
  const std::unique_ptr<char[]> block(new char[read_block]);
  result.before = input.version();
  for (std::size_t read = 0; read < at_most;) {
    const std::size_t got = input.read(block.get(), std::min(read_block, at_most - read));
    if (input.read_failed() || got == 0 || !to.take(byte_view(block.get(), got))) break;
    read += got;
  }
  result.after = input.version();
  if (input.read_failed()) {
    failure_reason_ = input.reason();
    result.failure = hresult_of(input.error());
  }
  return result;
}

std::string indexed_file::display_name() const { return name_; }

}  // namespace kelvra::cli
