#pragma once
// The quotes in a post's message: ">>N" (a post), ">>N-M" (a range, which starts at N) and
// ">>N,M" (each of a list), in half-width or full-width signs and digits (＞＞２－５，７), as
// people write them and 2ch stores them (&gt;&gt;2 in the fragment, > once it is plain text).
#include <cstddef>

#include "text.h"

namespace kelvra {

struct post_quote {
  std::size_t offset = 0;  // of the quote in the text
  std::size_t length = 0;
  // The post it names: the number before any "-". Saturated past any post number, so that a
  // number of many digits names no post.
  std::size_t number = 0;
};

// The quotes of a plain text one at a time, in order: the first entry of a list with its ">>"
// (">>2-5"), each further one without its comma ("7"). Time is linear in the text.
class post_quote_reader {
 public:
  explicit post_quote_reader(utf16_view text) noexcept : text_(text) {}

  // The next quote in q; false when there is none.
  bool next(post_quote& q) noexcept;

 private:
  utf16_view text_;
  std::size_t position_ = 0;
  bool in_list_ = false;  // position_ is just after an entry of a list
};

}  // namespace kelvra
