#include "word_spacing.h"

#include <memory>
#include <new>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace kelvra::desktop {

namespace {

bool is_word(std::int32_t status) { return status >= UBRK_WORD_NONE_LIMIT; }
bool is_japanese_word(std::int32_t status) {
  return status >= UBRK_WORD_KANA && status < UBRK_WORD_IDEO_LIMIT;
}

}  // namespace

utf16_text with_word_spaces(utf16_view text) {
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> words(
      icu::BreakIterator::createWordInstance(icu::Locale::getJapanese(), error));
  if (U_FAILURE(error) || !words) {
    // Without ICU's break rules the words cannot be told apart; the text is indexed as it is.
    if (error == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    return utf16_text(text);
  }
  // The iterator reads the text in place.
  const icu::UnicodeString in(false, text.data(), static_cast<std::int32_t>(text.size()));
  words->setText(in);

  utf16_text out;
  out.reserve(text.size() + text.size() / 4);
  std::int32_t start = words->first();
  std::int32_t previous_status = UBRK_WORD_NONE;
  for (std::int32_t end = words->next(); end != icu::BreakIterator::DONE;
       start = end, end = words->next()) {
    const std::int32_t status = words->getRuleStatus();
    // Two words meet at start: one of them Japanese, so the index would see them as one term.
    if (is_word(previous_status) && is_word(status) &&
        (is_japanese_word(previous_status) || is_japanese_word(status))) {
      out += u' ';
    }
    out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    previous_status = status;
  }
  return out;
}

}  // namespace kelvra::desktop
