#pragma once
// A long text cut into parts that an index with a cap on the words of one text value takes
// whole: Tracker's full-text index keeps the first 10,000 words of each value and drops the rest,
// and a thread of 1,000 posts holds 50,000 words and more.
#include <cstddef>
#include <vector>

#include "text.h"

namespace kelvra::desktop {

// The words of each part that Tracker's full-text tokenizer takes whole (it stops at 10,000),
// counted as for_each_text_segment's segments that are not white space: its words and
// punctuation both, which leaves room for a tokenizer that cuts words more finely than ours.
inline constexpr std::size_t tracker_part_words = 8000;

// text cut into consecutive parts of at most max_words counted words each (max_words > 0),
// each ending where a post ends (at an empty line) unless one post alone holds more, which is
// then cut between two segments. The parts together are the text; one part when it fits.
// Throws std::bad_alloc only.
std::vector<utf16_view> text_parts(utf16_view text, std::size_t max_words);

}  // namespace kelvra::desktop
