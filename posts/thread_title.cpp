/*
 * Picks the title field by the log's format and trims its plain text.
 */
#include "thread_title.h"

#include "fragment_text.h"
#include "thread_posts.h"

namespace kelvra {

utf16_view thread_title_field(utf16_view text, utf16_view last_field) noexcept {
  post_reader reader(text);
  if (reader.format() != log_format::shitaraba) return last_field;
  post first;
  // The result needs no check: this format implies a first line with seven fields.
  reader.next(first);
  return first.title;
}

utf16_text display_title(utf16_view title_field) {
  constexpr utf16_view white_space = u" \t\n\v\f\r\u3000";
  // Converted before trimming, since line breaks and numeric references can become white space.
  const utf16_text text = fragment_text(title_field);
  const std::size_t first = text.find_first_not_of(white_space);
  if (first == utf16_text::npos) return {};
  return text.substr(first, text.find_last_not_of(white_space) - first + 1);
}

}  // namespace kelvra
