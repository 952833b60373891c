#pragma once
// A decoded thread log as its posts. Each line of a log is one post, its fields separated by
// "<>". 2ch writes name, mail, date and ID, message, and on the first line the thread's title.
// したらば (JBBS) writes seven fields: number, name, mail, date, message, title (on the first
// line only) and ID. The fields are HTML fragments, as written (fragment_text turns them into
// plain text).
#include <cstddef>

#include "text.h"

namespace kelvra {

enum class log_format {
  two_channel,  // name<>mail<>date and ID<>message<>title
  shitaraba,    // number<>name<>mail<>date<>message<>title<>ID
};

// A したらば log is one whose first line has seven fields and a post number (one to nine
// digits) first; every other log is 2ch's.
log_format format_of(utf16_view text) noexcept;

struct post {
  // The post's number in its thread: a したらば line's own (its numbers may skip), else the
  // line's number, from 1.
  std::size_t number = 0;
  utf16_view name;
  utf16_view mail;
  utf16_view date;  // 2ch: date, time and ID, as one field
  utf16_view message;
  utf16_view
      title;  // after the last "<>" of a 2ch line of five fields or more; a したらば line's sixth
  utf16_view id;       // a したらば line's seventh field
  bool first = false;  // the log's first post: its title field is the thread's title
};

// The posts of a log one at a time, in order, as views into its text; it holds nothing but
// its place, so a reader of a log of any length needs no more memory than one post. Lines
// end in LF, a CR before it is no part of the line; empty lines are no posts but keep their
// numbers.
//
// In a 2ch log a line's fields go to name, mail, date and message in order (those it lacks
// stay empty); a line of five fields or more gives its last one to title and everything from
// the fourth field to the last "<>" to message, so no text is lost. In a したらば log a line
// of seven fields with a post number first gives them to number, name, mail, date, message,
// title and id; any other line of it (damaged, or of the other layout) is read as 2ch's, so
// it is still shown.
class post_reader {
 public:
  explicit post_reader(utf16_view text) noexcept : rest_(text), format_(format_of(text)) {}

  log_format format() const noexcept { return format_; }

  // The next post in p; false, p unchanged, when there is none.
  bool next(post& p) noexcept;

 private:
  utf16_view rest_;
  log_format format_;
  std::size_t line_number_ = 0;
  bool any_read_ = false;
};

}  // namespace kelvra
