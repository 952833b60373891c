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

std::vector<post> split_posts(utf16_view text) {
  std::vector<post> posts;
  for (std::size_t number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find(u'\n');
    utf16_view line = text.substr(0, end);
    text.remove_prefix(end == utf16_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (!line.empty()) posts.push_back(post_of(line, number));
  }
  return posts;
}

}  // namespace kelvra
