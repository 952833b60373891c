/*
 * Opens a name without waiting, then asks the system through the descriptor what was opened, and
 * only a regular file reaches the open state. Two sets of small wrappers, one for Windows and one
 * for POSIX, hide the system calls, so the class below them is written once. Failures are kept in
 * state_, error_ and read_failed_, from which reason() makes its text. The descriptor stays with
 * the object until the destructor, even when the file is refused.
 */
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>

#include <new>

#include "windows_file_name.h"
#else
#include <unistd.h>
#endif

namespace kelvra {

namespace {

#ifdef _WIN32
using file_status = struct _stat64;
int status_of(int descriptor, file_status& out) noexcept { return _fstat64(descriptor, &out); }
// The Windows runtime has no FIFOs to wait on: a plain binary open, by the UTF-16 form of the
// UTF-8 name (the ANSI code page may hold none of its characters).
int open_for_reading(const char* name) noexcept {
  try {
    return _wopen(windows_file_name(name).c_str(), _O_RDONLY | _O_BINARY);
  } catch (const std::bad_alloc&) {
    // The function is noexcept, so a failed allocation is turned into an errno value, which the
    // constructor stores like that of any failed open.
    errno = ENOMEM;
    return -1;
  }
}
int close_file(int descriptor) noexcept { return _close(descriptor); }
long long read_some(int descriptor, char* out, unsigned size) noexcept {
  return _read(descriptor, out, size);
}
std::int64_t last_write_of(const file_status& status) noexcept { return status.st_mtime; }
bool is_regular(const file_status& status) noexcept {
  return (status.st_mode & _S_IFMT) == _S_IFREG;
}
bool is_directory(const file_status& status) noexcept {
  return (status.st_mode & _S_IFMT) == _S_IFDIR;
}
#else
using file_status = struct stat;
int status_of(int descriptor, file_status& out) noexcept { return fstat(descriptor, &out); }
// O_NONBLOCK: opening a FIFO that has no writer returns at once instead of waiting for one.
// It changes nothing for the regular files that are read.
int open_for_reading(const char* name) noexcept {
  return open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}
int close_file(int descriptor) noexcept { return close(descriptor); }
long long read_some(int descriptor, char* out, std::size_t size) noexcept {
  return ::read(descriptor, out, size);
}
// Nanoseconds since the epoch: 2 s and 5 ns give 2000000005. The seconds are widened before the
// multiplication, which could overflow a 32-bit time_t.
std::int64_t last_write_of(const file_status& status) noexcept {
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}
bool is_regular(const file_status& status) noexcept { return S_ISREG(status.st_mode); }
bool is_directory(const file_status& status) noexcept { return S_ISDIR(status.st_mode); }
#endif

// One read call takes at most this much, which every system's read accepts.
constexpr std::size_t largest_read = 1 << 30;

}  // namespace

regular_file::regular_file(const std::string& name) noexcept {
  descriptor_ = open_for_reading(name.c_str());
  if (descriptor_ < 0) {
    error_ = errno;
    return;
  }
  file_status status;
  // The query goes by descriptor, not by name, so it describes the very file that was opened even
  // if the name now leads elsewhere. On failure state_ keeps its initial cannot_open.
  if (status_of(descriptor_, status) != 0) {
    error_ = errno;
    return;
  }
  if (is_directory(status)) {
    state_ = state::directory;
  } else if (!is_regular(status)) {
    state_ = state::not_regular;
  } else {
    state_ = state::open;
    opened_size_ = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  }
}

regular_file::~regular_file() {
  // Refused directories and devices hold a descriptor too, so the test is on descriptor_, not on
  // state_.
  if (descriptor_ >= 0) close_file(descriptor_);
}

std::string regular_file::reason() const {
  switch (state_) {
    case state::directory:
      return std::strerror(EISDIR);
    case state::not_regular:
      return "not a regular file";
    case state::cannot_open:
      return std::strerror(error_);
    case state::open:
      break;
  }
  return read_failed_ ? std::strerror(error_) : std::string();
}

file_version regular_file::version() const noexcept {
  file_version version;
  file_status status;
  if (state_ != state::open || status_of(descriptor_, status) != 0) return version;
  version.size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  version.last_write = last_write_of(status);
  return version;
}

std::size_t regular_file::read(char* out, std::size_t size) noexcept {
  // After one failure every later call returns 0, so error_ keeps the errno of the first.
  if (state_ != state::open || read_failed_) return 0;
  std::size_t done = 0;
  while (done < size) {
    // The cap also keeps the cast to unsigned below lossless: a 2.5 GiB request asks for 1 GiB, 1
    // GiB, then 0.5 GiB.
    const std::size_t wanted = size - done < largest_read ? size - done : largest_read;
    const long long got = read_some(descriptor_, out + done, static_cast<unsigned>(wanted));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      read_failed_ = true;
      error_ = errno;
      break;
    }
    // Only zero means the end; a short read just goes round again, so callers may take a short
    // total as end or failure.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace kelvra
