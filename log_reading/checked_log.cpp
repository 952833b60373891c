/*
 * Reads a file through read_log_for_display, parses its bytes with read_thread_log and reports a
 * failure of either step as one refusal string.
 */
#include "checked_log.h"

#include "decode_as.h"
#include "read_log_for_display.h"

namespace kelvra {

namespace {

std::string refusal_of(const thread_log& log) {
  switch (log.refusal) {
    case thread_log_refusal::none:
      return {};
    case thread_log_refusal::not_japanese:
      return not_japanese_reason(log.kind);
    case thread_log_refusal::no_line_feed:
      return "no line feed, so no first line";
    case thread_log_refusal::no_title_separator:
      return "no \"<>\" on the first line";
  }
  // A refusal value without a case above still gives a non-empty text, so that log does not pass
  // as accepted.
  return "not a thread log";
}

}  // namespace

checked_log read_checked_log(const std::string& name) {
  checked_log result;
  // "-" is a file of that name here, not standard input.
  display_log read = read_log_for_display(name);
  if (!read.refusal.empty()) {
    result.refusal = std::move(read.refusal);
    return result;
  }
  result.log = read_thread_log(read.bytes);
  // log stays filled even when refused, so callers must test refusal first.
  result.refusal = refusal_of(result.log);
  return result;
}

}  // namespace kelvra
