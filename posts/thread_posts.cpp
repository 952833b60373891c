#include "thread_posts.h"

namespace kelvra {

namespace {

constexpr utf16_view field_separator = u"<>";

// Takes the field at the start of line (up to the next "<>" or the end) and removes it, with
// its separator, from line.
utf16_view take_field(utf16_view& line) noexcept {
  const std::size_t end = line.find(field_separator);
  const utf16_view field = line.substr(0, end);
  line.remove_prefix(end == utf16_view::npos ? line.size() : end + field_separator.size());
  return field;
}

post post_of(utf16_view line, std::size_t number) noexcept {
  post p;
  p.number = number;
  p.name = take_field(line);
  p.mail = take_field(line);
  p.date = take_field(line);
  const std::size_t last_separator = line.rfind(field_separator);
  if (last_separator == utf16_view::npos) {
    p.message = line;
  } else {
    p.message = line.substr(0, last_separator);
    p.title = line.substr(last_separator + field_separator.size());
  }
  return p;
}

}  // namespace

bool post_reader::next(post& p) noexcept {
  while (!rest_.empty()) {
    const std::size_t end = rest_.find(u'\n');
    utf16_view line = rest_.substr(0, end);
    rest_.remove_prefix(end == utf16_view::npos ? rest_.size() : end + 1);
    ++line_number_;
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (line.empty()) continue;
    p = post_of(line, line_number_);
    return true;
  }
  return false;
}

}  // namespace kelvra
