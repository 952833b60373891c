#pragma once
// A decoded thread log as its posts. Each line of a log is one post, its fields separated by
// "<>": name, mail, date and ID, message, and on the first line the thread's title. The fields
// are 2ch's HTML fragments, as written (fragment_text turns them into plain text).
#include <cstddef>

#include "text.h"

namespace kelvra {

struct post {
  std::size_t number = 0;  // the line's number, from 1: the post's number in its thread
  utf16_view name;
  utf16_view mail;
  utf16_view date;  // date, time and ID, as one field
  utf16_view message;
  utf16_view title;  // after the last "<>" of a line of five fields or more
};

// The posts of a log one at a time, in order, as views into its text; it holds nothing but
// its place, so a reader of a log of any length needs no more memory than one post. Lines
// end in LF, a CR before it is no part of the line; empty lines are no posts but keep their
// numbers. A line's fields go to name, mail, date and message in order (those it lacks stay
// empty); a line of five fields or more gives its last one to title and everything from the
// fourth field to the last "<>" to message, so no text is lost.
class post_reader {
 public:
  explicit post_reader(utf16_view text) noexcept : rest_(text) {}

  // The next post in p; false, p unchanged, when there is none.
  bool next(post& p) noexcept;

 private:
  utf16_view rest_;
  std::size_t line_number_ = 0;
};

}  // namespace kelvra
