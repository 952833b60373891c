#include "checked_log.h"

#include "input_file.h"

namespace kelvra::cli {

namespace {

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

checked_log read_checked_log(const std::string& name) {
  checked_log result;
  // "-" is a file of that name here, not standard input.
  input_file input(name == "-" ? "./-" : name);
  // One byte past the limit tells a file that is too large from one that fits exactly.
  byte_text bytes;
  if (input.failed() || !input.read_at_most(max_dat_file_size + 1, bytes)) {
    result.refusal = input.failure();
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
