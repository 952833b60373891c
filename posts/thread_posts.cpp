#include "thread_posts.h"

#include <array>

#include "find_unit.h"

namespace kelvra {

namespace {

constexpr utf16_view field_separator = u"<>";

// Takes the field at the start of line (up to the next "<>" or the end) and removes it, with
// its separator, from line.
utf16_view take_field(utf16_view& line) noexcept {
  const std::size_t end = line.find(field_separator);
  const utf16_view field = line.substr(0, end);
  // With no separator left the field was the whole rest and line becomes empty, so further calls
  // return empty fields; short lines rely on this.
  line.remove_prefix(end == utf16_view::npos ? line.size() : end + field_separator.size());
  return field;
}

constexpr std::size_t shitaraba_fields = 7;
constexpr std::size_t max_post_number_digits = 9;  // fits any std::size_t

// The line before the first LF of text, without a CR before it.
utf16_view first_line_of(utf16_view text) noexcept {
  utf16_view line = text.substr(0, text.find(u'\n'));
  if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
  return line;
}

// Whether a field is a post number: one to nine ASCII digits, nothing else.
bool is_post_number(utf16_view field) noexcept {
  if (field.empty() || field.size() > max_post_number_digits) return false;
  for (const char16_t c : field) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

std::size_t post_number_of(utf16_view digits) noexcept {
  std::size_t number = 0;
  for (const char16_t c : digits) number = number * 10 + (c - u'0');
  return number;
}

// The seven fields of a したらば line: number, name, mail, date, message, title, ID.
using shitaraba_fields_of_line = std::array<utf16_view, shitaraba_fields>;

// Splits line into the fields of a したらば line in one pass over it; false when it is none
// (not seven fields, or no post number first).
bool split_shitaraba_line(utf16_view line, shitaraba_fields_of_line& fields) noexcept {
  for (std::size_t count = 0;; ++count) {
    const std::size_t end = line.find(field_separator);
    if (end == utf16_view::npos) {
      fields[count] = line;
      return count == shitaraba_fields - 1 && is_post_number(fields[0]);
    }
    if (count == shitaraba_fields - 1) return false;  // an eighth field
    fields[count] = line.substr(0, end);
    line.remove_prefix(end + field_separator.size());
  }
}

post shitaraba_post_of(const shitaraba_fields_of_line& fields) noexcept {
  post p;
  p.number = post_number_of(fields[0]);
  p.name = fields[1];
  p.mail = fields[2];
  p.date = fields[3];
  p.message = fields[4];
  p.title = fields[5];
  p.id = fields[6];
  return p;
}

post two_channel_post_of(utf16_view line, std::size_t number) noexcept {
  post p;
  p.number = number;
  p.name = take_field(line);
  p.mail = take_field(line);
  p.date = take_field(line);
  // Searched from the right, so a rest of "a<>b<>t" gives message "a<>b" and title "t", while "a"
  // alone is all message.
  const std::size_t last_separator = line.rfind(field_separator);
  if (last_separator == utf16_view::npos) {
    p.message = line;
  } else {
    p.message = line.substr(0, last_separator);
    p.title = line.substr(last_separator + field_separator.size());
  }
  return p;
}

// A line of a したらば log as its post: its seven fields, or, a line of the other layout, 2ch's.
post shitaraba_log_post_of(utf16_view line, std::size_t line_number) noexcept {
  shitaraba_fields_of_line fields;
  return split_shitaraba_line(line, fields) ? shitaraba_post_of(fields)
                                            : two_channel_post_of(line, line_number);
}

}  // namespace

log_format format_of(utf16_view text) noexcept {
  shitaraba_fields_of_line fields;
  return split_shitaraba_line(first_line_of(text), fields) ? log_format::shitaraba
                                                           : log_format::two_channel;
}

bool post_reader::next(post& p) noexcept {
  while (!rest_.empty()) {
    const std::size_t end = find_unit(rest_, u'\n');
    utf16_view line = rest_.substr(0, end);
    rest_.remove_prefix(end == utf16_view::npos ? rest_.size() : end + 1);
    ++line_number_;
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (line.empty()) continue;
    p = format_ == log_format::shitaraba ? shitaraba_log_post_of(line, line_number_)
                                         : two_channel_post_of(line, line_number_);
    p.first = !any_read_;
    any_read_ = true;
    return true;
  }
  return false;
}

}  // namespace kelvra
