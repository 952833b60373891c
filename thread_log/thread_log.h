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

struct thread_log {
  encoding_kind kind = encoding_kind::none;
  thread_log_refusal refusal = thread_log_refusal::none;
  // The whole decoded text, U+0000 units included; empty when the encoding was refused.
  utf16_text text;

  // The text up to its first U+0000: what the host indexes. Given even when the title
  // checks refuse the file, since the handler adds it before making them.
  utf16_view content() const noexcept { return utf16_view(text).substr(0, content_length); }
  // The text after the last "<>" of the first line, cut before its first U+0000; empty
  // unless refusal is none.
  utf16_view title() const noexcept { return utf16_view(text).substr(title_offset, title_length); }

  std::size_t content_length = 0;
  std::size_t title_offset = 0;
  std::size_t title_length = 0;
};

// Detects the encoding from the first 8192 bytes, decodes the whole of bytes if it is
// Shift_JIS or EUC-JP, and finds the title. Throws std::bad_alloc only.
thread_log read_thread_log(byte_view bytes);

}  // namespace kelvra
