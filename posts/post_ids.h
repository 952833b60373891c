#pragma once
// The ids of a thread's posts on a page (kelvra html's documents, the archive's thread pages),
// and the posts its quotes link to. A post's
// number need not be its own: a したらば log may repeat one, and a line of 2ch's layout in it is
// numbered by its line, which another post may have. So the first post of each number, in the
// order of the log, is "pN" and is the one a quote of N links to; a later post of the same
// number is "pN-K", the K-th post of that number (p3-2, p3-3), which no number's id can be.
// Every id of a document is thus its own.
#include <cstddef>
#include <string>
#include <vector>

#include "text.h"

namespace kelvra {

// The numbers of a log's posts: which a quote may link to, and which more than one post has.
class post_numbers {
 public:
  // The numbers of the posts of a log's content.
  explicit post_numbers(utf16_view content);
  // The numbers of posts given in any order, as a thread's stored posts have them.
  explicit post_numbers(std::vector<std::size_t> numbers);

  bool contains(std::size_t number) const noexcept;

 private:
  friend class post_ids;
  std::vector<std::size_t> numbers_;   // sorted, each once
  std::vector<std::size_t> repeated_;  // sorted, each once: the numbers of more than one post
};

// Appends the id of the post that a quote of number links to.
void append_post_id(std::size_t number, std::string& out);

// The ids of the posts, given in the order of the log. It holds a count for each repeated
// number only.
class post_ids {
 public:
  explicit post_ids(const post_numbers& numbers)
      : repeated_(numbers.repeated_), seen_(repeated_.size()) {}

  // Appends the id of the next post of the log, whose number is number.
  void append_next(std::size_t number, std::string& out);

 private:
  const std::vector<std::size_t>& repeated_;
  std::vector<std::size_t> seen_;  // the posts given so far of each repeated number
};

}  // namespace kelvra
