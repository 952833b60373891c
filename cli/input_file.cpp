#include "input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <sys/stat.h>

#include "quoted_name.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "windows_file_name.h"
#endif

namespace kelvra::cli {

namespace {

// read_at_most grows its text by at most this much at a time.
constexpr std::size_t growth_step = 64 * 1024;

}  // namespace

input_file::input_file(const std::string& name) {
  if (name == "-") {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    file_ = stdin;
    return;
  }
#ifdef _WIN32
  file_ = _wfopen(windows_file_name(name).c_str(), L"rb");
#else
  file_ = std::fopen(name.c_str(), "rb");
#endif
  if (file_ == nullptr) {
    failed_ = true;
    error_ = errno;
    return;
  }
  owned_ = true;
  struct stat status;
  if (fstat(fileno(file_), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    reported_size_ = static_cast<std::uint64_t>(status.st_size);
  }
}

input_file::~input_file() {
  if (owned_) std::fclose(file_);
}

std::size_t input_file::read(char* out, std::size_t size) noexcept {
  if (file_ == nullptr) return 0;
  const std::size_t got = std::fread(out, 1, size, file_);
  if (got < size && std::ferror(file_) && !failed_) {
    failed_ = true;
    error_ = errno;
  }
  return got;
}

const char* input_file::failure() const noexcept { return std::strerror(error_); }

bool input_file::read_at_most(std::uint64_t limit, byte_text& out) {
  // The reported size is only a hint: one byte more makes room for the read that finds the end.
  if (out.empty() && reported_size_ > 0 && reported_size_ < out.max_size()) {
    out.reserve(static_cast<std::size_t>(std::min(limit, reported_size_ + 1)));
  }
  while (limit > 0) {
    // Room already made is filled first; beyond it the text grows by a step at a time.
    const std::size_t room = out.capacity() - out.size();
    const std::size_t step =
        static_cast<std::size_t>(std::min<std::uint64_t>(limit, room > 0 ? room : growth_step));
    const std::size_t used = out.size();
    if (step > out.max_size() - used) throw std::bad_alloc();
    out.resize(used + step);
    const std::size_t got = read(out.data() + used, step);
    out.resize(used + got);
    if (got < step) break;
    limit -= got;
  }
  return !failed_;
}

void report_error(std::string_view name, std::string_view reason) {
  const std::string shown = quoted_name(name);
  std::fprintf(stderr, "kelvra: %s: %.*s\n", shown.c_str(), static_cast<int>(reason.size()),
               reason.data());
}

}  // namespace kelvra::cli
