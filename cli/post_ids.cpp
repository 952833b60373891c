/*
 * Collects the numbers of a log's posts in sorted order, noting those that occur more than once,
 * and makes each post's id from its number, with a count added from a repeated number's second use
 * on.
 */
#include "post_ids.h"

#include <algorithm>

#include "thread_posts.h"

namespace kelvra::cli {

post_numbers::post_numbers(utf16_view content) {
  post_reader posts(content);
  for (post p; posts.next(p);) numbers_.push_back(p.number);
  // A したらば log's numbers come in order but may skip or, in a damaged log, repeat.
  std::sort(numbers_.begin(), numbers_.end());
  for (auto at = numbers_.begin(); at != numbers_.end();) {
    // Jumps past a run of equal numbers: 1, 2, 2, 5 puts 2 into repeated_ once. The duplicates
    // must still be there, so erasing them comes last.
    const auto next = std::upper_bound(at, numbers_.end(), *at);
    if (next - at > 1) repeated_.push_back(*at);
    at = next;
  }
  numbers_.erase(std::unique(numbers_.begin(), numbers_.end()), numbers_.end());
}

bool post_numbers::contains(std::size_t number) const noexcept {
  return std::binary_search(numbers_.begin(), numbers_.end(), number);
}

std::string post_id(std::size_t number) { return "p" + std::to_string(number); }

std::string post_ids::next(std::size_t number) {
  const auto repeated = std::lower_bound(repeated_.begin(), repeated_.end(), number);
  if (repeated == repeated_.end() || *repeated != number) return post_id(number);
  // seen_ counts at the number's index in repeated_: three posts numbered 7 get p7, p7-2 and p7-3.
  const std::size_t count = ++seen_[repeated - repeated_.begin()];
  return count == 1 ? post_id(number) : post_id(number) + "-" + std::to_string(count);
}

}  // namespace kelvra::cli
