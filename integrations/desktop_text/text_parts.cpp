#include "text_parts.h"

#include "word_breaks.h"

namespace kelvra::desktop {

namespace {

bool is_white_space(utf16_view segment) {
  for (const char16_t c : segment) {
    if (c != u' ' && c != u'\n' && c != u'\r' && c != u'\t' && c != u'\u3000') return false;
  }
  return true;
}

}  // namespace

std::vector<utf16_view> text_parts(utf16_view text, std::size_t max_words) {
  std::vector<utf16_view> parts;
  std::size_t part_start = 0;
  std::size_t words = 0;
  // The end of the last whole post of the current part, and the words up to it.
  std::size_t post_end = 0;
  std::size_t words_at_post_end = 0;
  // Where the last line feed ends (ICU gives each line feed a segment of its own).
  std::size_t line_feed_end = 0;
  for_each_text_segment(text, [&](const text_segment& segment) {
    const utf16_view piece = text.substr(segment.start, segment.end - segment.start);
    if (is_white_space(piece)) {
      if (piece == u"\n") {
        // An empty line: the post before it ends at the first line feed.
        if (segment.start == line_feed_end && segment.start > 0) {
          post_end = segment.start - 1;
          words_at_post_end = words;
        }
        line_feed_end = segment.end;
      }
      return;
    }
    if (words == max_words) {
      // The part is full: it ends with its last whole post, or here if it holds a part of one.
      const std::size_t end = words_at_post_end > 0 ? post_end : segment.start;
      parts.push_back(text.substr(part_start, end - part_start));
      words = end == segment.start ? 0 : words - words_at_post_end;
      part_start = end;
      post_end = part_start;
      words_at_post_end = 0;
    }
    ++words;
  });
  if (part_start < text.size() || parts.empty()) parts.push_back(text.substr(part_start));
  return parts;
}

}  // namespace kelvra::desktop
