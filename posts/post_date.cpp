/*
 * Joins a post's date and ID as plain text, appending to the caller's text.
 */
#include "post_date.h"

#include "fragment_text.h"

namespace kelvra {

namespace {

constexpr utf16_view id_prefix = u" ID:";

}  // namespace

utf16_text post_date_text(const post& p) {
  utf16_text text;
  text.reserve(post_date_text_bound(p));
  append_post_date_text(p, text);
  return text;
}

std::size_t post_date_text_bound(const post& p) noexcept {
  // Raw field sizes suffice, since plain text never outgrows its fragment: date 10 and ID 8 give
  // 22.
  return p.date.size() + (p.id.empty() ? 0 : id_prefix.size() + p.id.size());
}

void append_post_date_text(const post& p, utf16_text& text) {
  append_fragment_text(p.date, text);
  if (p.id.empty()) return;
  text += id_prefix;
  append_fragment_text(p.id, text);
}

}  // namespace kelvra
