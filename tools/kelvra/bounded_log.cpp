#include "bounded_log.h"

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
  // One byte past the limit tells a file that is too large from one that fits exactly.
  byte_text bytes(max_dat_file_size + 1, '\0');
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (std::ferror(file.get())) {
    result.refusal = std::strerror(errno);
    return result;
  }
  if (got > max_dat_file_size) {
    result.refusal = "larger than " + std::to_string(max_dat_file_size) + " bytes";
    return result;
  }
  bytes.resize(got);
  result.log = read_thread_log(bytes);
  result.refusal = refusal_of(result.log);
  return result;
}

}  // namespace kelvra::cli
