#pragma once
// The words of a text as ICU's word break iterator finds them (dictionary-based for Japanese and
// Chinese, which are written without spaces), for the text shaping that the desktops' indexers
// need.
#include <cstddef>
#include <functional>

#include "text.h"

namespace kelvra::desktop {

// A piece of the text between two word breaks: a word, or what lies between words (spaces,
// punctuation, symbols).
struct text_segment {
  std::size_t start = 0;
  std::size_t end = 0;
  bool word = false;      // letters, numbers, kana or ideographs
  bool japanese = false;  // a word of kana or ideographs
};

// Calls each_segment for every segment of text in order; together they cover the text. Without
// ICU's break rules the whole text is one segment that is no word. Throws std::bad_alloc, and
// what each_segment throws.
void for_each_text_segment(utf16_view text,
                           const std::function<void(const text_segment&)>& each_segment);

}  // namespace kelvra::desktop
