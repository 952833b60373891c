/*
 * Walks ICU's word breaks over a UTF-16 text and hands each stretch between two neighbouring
 * breaks to a callback, with flags taken from the break's rule status.
 */
#include "word_breaks.h"

#include <memory>
#include <new>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace kelvra::desktop {

void for_each_text_segment(utf16_view text,
                           const std::function<void(const text_segment&)>& each_segment) {
  if (text.empty()) return;
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> words(
      icu::BreakIterator::createWordInstance(icu::Locale::getJapanese(), error));
  if (U_FAILURE(error) || !words) {
    if (error == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    // Flagged as no word, so with_word_spaces leaves the text unchanged and japanese_word_joins
    // finds nothing.
    each_segment({0, text.size(), false, false});
    return;
  }
  // The iterator reads the text in place.
  const icu::UnicodeString in(false, text.data(), static_cast<std::int32_t>(text.size()));
  words->setText(in);
  std::int32_t start = words->first();
  for (std::int32_t end = words->next(); end != icu::BreakIterator::DONE;
       start = end, end = words->next()) {
    // The status belongs to the break at end, so it describes the segment from start: 400
    // (ideographs) sets both flags, 200 (letters) only word.
    const std::int32_t status = words->getRuleStatus();
    each_segment({static_cast<std::size_t>(start), static_cast<std::size_t>(end),
                  status >= UBRK_WORD_NONE_LIMIT,
                  status >= UBRK_WORD_KANA && status < UBRK_WORD_IDEO_LIMIT});
  }
}

}  // namespace kelvra::desktop
