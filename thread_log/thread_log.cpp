#include "thread_log.h"

#include <optional>
#include <utility>

#include "decode_as.h"
#include "detect_encoding.h"
#include "find_nul_unit.h"

namespace kelvra {

namespace {

constexpr char16_t line_feed = u'\n';
constexpr utf16_view title_separator = u"<>";

// The length of text before its first U+0000, or the whole length.
std::size_t length_before_nul(utf16_view text) noexcept {
  const std::size_t nul = find_nul_unit(text);
  return nul == utf16_view::npos ? text.size() : nul;
}

}  // namespace

void lay_out_text(utf16_view text, log_layout& layout) noexcept {
  layout.content_length = length_before_nul(text);

  // The LF and "<>" searches see the whole text: a U+0000 ends the content, not the line.
  const std::size_t line_end = text.find(line_feed);
  if (line_end == utf16_view::npos) {
    layout.refusal = thread_log_refusal::no_line_feed;
    return;
  }
  const utf16_view first_line = text.substr(0, line_end);
  const std::size_t separator = first_line.rfind(title_separator);
  if (separator == utf16_view::npos) {
    layout.refusal = thread_log_refusal::no_title_separator;
    return;
  }
  layout.title_offset = separator + title_separator.size();
  layout.title_length = length_before_nul(first_line.substr(layout.title_offset));
}

thread_log read_thread_log(byte_view bytes) {
  thread_log log;
  log.kind = detect_encoding(bytes, default_sample_limit);
  std::optional<utf16_text> decoded = decode_as(log.kind, bytes);
  if (!decoded) {
    log.refusal = thread_log_refusal::not_japanese;
    return log;
  }
  log.text = std::move(*decoded);
  lay_out_text(log.text, log);
  return log;
}

}  // namespace kelvra
