#pragma once
// Reading a 2ch thread log: from a file's bytes to its encoding, decoded text, content and
// title, or the check that refuses it.
#include <cstddef>

#include "encoding_kind.h"
#include "text.h"

namespace kelvra {

// Why a file is not a thread log.
enum class thread_log_refusal {
  none,                // it is one
  not_japanese,        // its encoding is neither Shift_JIS nor EUC-JP (an empty file included)
  no_line_feed,        // its text holds no LF, so there is no first line
  no_title_separator,  // its first line holds no "<>"
};

// What the rules find in a log's decoded text, as positions in that text.
struct log_layout {
  encoding_kind kind = encoding_kind::none;
  thread_log_refusal refusal = thread_log_refusal::none;
  // The text up to its first U+0000 is the content: what the host indexes. Given even when the
  // title checks refuse the file, since the handler adds it before making them.
  std::size_t content_length = 0;
  // The text after the last "<>" of the first line, cut before its first U+0000; empty unless
  // refusal is none.
  std::size_t title_offset = 0;
  std::size_t title_length = 0;

  utf16_view content(utf16_view text) const noexcept { return text.substr(0, content_length); }
  utf16_view title(utf16_view text) const noexcept {
    return text.substr(title_offset, title_length);
  }
};

// Finds the content, the first line and the title of text, decoded from a log in
// layout.kind, and sets the rest of layout; refusal becomes no_line_feed or
// no_title_separator when a check fails.
void lay_out_text(utf16_view text, log_layout& layout) noexcept;

struct thread_log : log_layout {
  // The whole decoded text, U+0000 units included; empty when the encoding was refused.
  utf16_text text;

  utf16_view content() const noexcept { return log_layout::content(text); }
  utf16_view title() const noexcept { return log_layout::title(text); }
};

// Detects the encoding from the first 8192 bytes, decodes the whole of bytes if it is
// Shift_JIS or EUC-JP, and finds the title. Throws std::bad_alloc only.
thread_log read_thread_log(byte_view bytes);

}  // namespace kelvra
