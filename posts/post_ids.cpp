/*
 * Collects a log's post numbers, sorted and without duplicates, and notes apart those that occur
 * more than once. With that list, post_ids turns the posts, passed in log order, into distinct
 * ids. It refers to the list inside post_numbers, which must therefore outlive it.
 */
#include "post_ids.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <utility>

#include "thread_posts.h"

namespace kelvra {

namespace {

std::vector<std::size_t> numbers_of(utf16_view content) {
  std::vector<std::size_t> numbers;
  post_reader posts(content);
  for (post p; posts.next(p);) numbers.push_back(p.number);
  return numbers;
}

}  // namespace

post_numbers::post_numbers(utf16_view content) : post_numbers(numbers_of(content)) {}

post_numbers::post_numbers(std::vector<std::size_t> numbers) : numbers_(std::move(numbers)) {
  // A したらば log's numbers come in order but may skip or, in a damaged log, repeat.
  std::sort(numbers_.begin(), numbers_.end());
  // Runs before the duplicates are erased: 3, 3, 5 puts 3 into repeated_.
  for (auto at = numbers_.begin(); at != numbers_.end();) {
    const auto next = std::upper_bound(at, numbers_.end(), *at);
    if (next - at > 1) repeated_.push_back(*at);
    at = next;
  }
  numbers_.erase(std::unique(numbers_.begin(), numbers_.end()), numbers_.end());
}

bool post_numbers::contains(std::size_t number) const noexcept {
  return std::binary_search(numbers_.begin(), numbers_.end(), number);
}

namespace {

void append_number(std::size_t number, std::string& out) {
  // digits10 is one less than the longest value needs, so the added one makes every number fit.
  char digits[std::numeric_limits<std::size_t>::digits10 + 1];
  out.append(digits, std::to_chars(digits, std::end(digits), number).ptr);
}

}  // namespace

void append_post_id(std::size_t number, std::string& out) {
  out += 'p';
  append_number(number, out);
}

void post_ids::append_next(std::size_t number, std::string& out) {
  append_post_id(number, out);
  const auto repeated = std::lower_bound(repeated_.begin(), repeated_.end(), number);
  if (repeated == repeated_.end() || *repeated != number) return;
  // seen_ runs parallel to repeated_: the third post numbered 3 raises its count to 3 and gives
  // p3-3.
  const std::size_t count = ++seen_[repeated - repeated_.begin()];
  if (count == 1) return;
  out += '-';
  append_number(count, out);
}

}  // namespace kelvra
