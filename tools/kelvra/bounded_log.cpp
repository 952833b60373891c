#include "bounded_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kelvra::cli {

namespace {

struct file_closer {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

std::string refusal_of(const thread_log& log) {
  switch (log.refusal) {
    case thread_log_refusal::none: return {};
    case thread_log_refusal::not_japanese:
      return "not Shift_JIS or EUC-JP text (detected " + std::string(name_of(log.kind)) + ")";
    case thread_log_refusal::no_line_feed: return "no line feed, so no first line";
    case thread_log_refusal::no_title_separator: return "no \"<>\" on the first line";
  }
  return "not a thread log";
}

}  // namespace

log_file read_log_file(const std::string& name) {
  log_file result;
  const std::unique_ptr<std::FILE, file_closer> file(std::fopen(name.c_str(), "rb"));
  if (!file) {
    result.refusal = std::strerror(errno);
    return result;
  }
  // Read in blocks, so that a small log costs little, and never more than one byte past the
  // limit, which tells a file that is too large from one that fits exactly.
  constexpr std::size_t bound = max_dat_file_size + 1;
  // Unbuffered, so that stdio reads no further ahead than asked.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  byte_text bytes;
  char block[64 * 1024];
  for (std::size_t want = sizeof block, got = want; got == want && bytes.size() < bound;) {
    want = std::min(sizeof block, bound - bytes.size());
    got = std::fread(block, 1, want, file.get());
    bytes.append(block, got);
  }
  if (std::ferror(file.get())) {
    result.refusal = std::strerror(errno);
    return result;
  }
  if (bytes.size() > max_dat_file_size) {
    result.refusal = "larger than " + std::to_string(max_dat_file_size) + " bytes";
    return result;
  }
  result.log = read_thread_log(bytes);
  result.refusal = refusal_of(result.log);
  return result;
}

}  // namespace kelvra::cli
