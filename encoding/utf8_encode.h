#pragma once
// UTF-16 text to UTF-8 bytes, for output. A unit U+0000 becomes a NUL byte; an unpaired
// surrogate becomes U+FFFD, so the output is always well-formed UTF-8.
#include "text.h"

namespace kelvra {

// Appends the UTF-8 form of text to out.
void append_utf8(utf16_view text, byte_text& out);

inline byte_text to_utf8(utf16_view text) {
  byte_text out;
  append_utf8(text, out);
  return out;
}

}  // namespace kelvra
