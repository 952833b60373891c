#include "word_spacing.h"

#include "word_breaks.h"

namespace kelvra::desktop {

utf16_text with_word_spaces(utf16_view text) {
  utf16_text out;
  out.reserve(text.size() + text.size() / 4);
  text_segment previous;
  for_each_text_segment(text, [&](const text_segment& segment) {
    // Two words meet here, one of them Japanese: the index would see them as one term.
    if (previous.word && segment.word && (previous.japanese || segment.japanese)) out += u' ';
    out.append(text.substr(segment.start, segment.end - segment.start));
    previous = segment;
  });
  return out;
}

}  // namespace kelvra::desktop
