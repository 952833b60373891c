#include "post_quotes.h"

namespace kelvra {

namespace {

constexpr std::size_t saturated_number = 1'000'000'000;  // past any post number (nine digits)

bool is_quote_sign(char16_t c) noexcept { return c == u'>' || c == u'＞'; }
bool is_range_sign(char16_t c) noexcept { return c == u'-' || c == u'－'; }
bool is_list_sign(char16_t c) noexcept { return c == u',' || c == u'，'; }

// The digit's value, half-width or full-width, or -1.
int digit_of(char16_t c) noexcept {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'０' && c <= u'９') return c - u'０';
  return -1;
}

// Reads the digits at position of text into number; false when there are none there.
bool read_number(utf16_view text, std::size_t& position, std::size_t& number) noexcept {
  const std::size_t start = position;
  number = 0;
  for (; position < text.size() && digit_of(text[position]) >= 0; ++position) {
    number = number >= saturated_number ? saturated_number : number * 10 + digit_of(text[position]);
  }
  return position > start;
}

// Reads an entry at position: a number and, after a range sign, a second one.
bool read_entry(utf16_view text, std::size_t& position, std::size_t& number) noexcept {
  if (!read_number(text, position, number)) return false;
  std::size_t after = position + 1, end_of_range = 0;
  if (position < text.size() && is_range_sign(text[position]) &&
      read_number(text, after, end_of_range)) {
    position = after;
  }
  return true;
}

}  // namespace

bool post_quote_reader::next(post_quote& q) noexcept {
  // A further entry of the list just read: a list sign, then an entry.
  if (in_list_) {
    in_list_ = false;
    std::size_t position = position_ + 1;
    if (position_ < text_.size() && is_list_sign(text_[position_]) &&
        read_entry(text_, position, q.number)) {
      q.offset = position_ + 1;
      q.length = position - q.offset;
      position_ = position;
      in_list_ = true;
      return true;
    }
  }
  for (; position_ + 2 < text_.size(); ++position_) {
    if (!is_quote_sign(text_[position_]) || !is_quote_sign(text_[position_ + 1])) continue;
    std::size_t position = position_ + 2;
    if (!read_entry(text_, position, q.number)) continue;
    q.offset = position_;
    q.length = position - position_;
    position_ = position;
    in_list_ = true;
    return true;
  }
  position_ = text_.size();
  return false;
}

}  // namespace kelvra
