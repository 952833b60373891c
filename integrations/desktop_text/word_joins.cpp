#include "word_joins.h"

#include <unordered_set>

#include "word_breaks.h"

namespace kelvra::desktop {

namespace {

// The longest join written: compounds of more words are found by their parts.
constexpr std::size_t max_joined_words = 3;

// A word of one hiragana, most often a particle (の, に, を): a compound a user types neither
// begins nor ends with one, and joins that do would be most of the joins.
bool is_single_hiragana(utf16_view word) {
  return word.size() == 1 && word[0] >= u'\u3041' && word[0] <= u'\u309f';
}

}  // namespace

utf16_text japanese_word_joins(utf16_view text) {
  utf16_text out;
  std::unordered_set<utf16_view> written;
  // The starts of the last Japanese words of the current run, oldest first, and where it ends.
  std::size_t run_starts[max_joined_words] = {};
  std::size_t run_words = 0;
  std::size_t run_end = 0;
  for_each_text_segment(text, [&](const text_segment& segment) {
    if (!segment.japanese || segment.start != run_end) run_words = 0;
    if (!segment.japanese) return;
    if (run_words == max_joined_words) {
      for (std::size_t i = 1; i < max_joined_words; ++i) run_starts[i - 1] = run_starts[i];
      --run_words;
    }
    run_starts[run_words++] = segment.start;
    run_end = segment.end;
    // The joins that end with this word, the shortest first; none ends with a particle.
    if (is_single_hiragana(text.substr(segment.start, segment.end - segment.start))) return;
    for (std::size_t first = run_words - 1; first-- > 0;) {
      const std::size_t start = run_starts[first];
      if (is_single_hiragana(text.substr(start, run_starts[first + 1] - start))) continue;
      const utf16_view join = text.substr(start, segment.end - start);
      if (!written.insert(join).second) continue;
      if (!out.empty()) out += u' ';
      out.append(join);
    }
  });
  return out;
}

}  // namespace kelvra::desktop
