#pragma once
// The compounds of Japanese text as terms of their own, for an index that matches a typed word
// against whole terms or their beginnings (Baloo): ICU cuts 文字化け into 文字 and 化け, and a
// user types 文字化け.
#include "text.h"

namespace kelvra::desktop {

// Every join of two and of three adjacent Japanese words of text (words as ICU's word break
// iterator finds them, with nothing between them) that neither begins nor ends with a word of
// one hiragana (a particle, most often), each once, in the order they first appear, those ending
// at a word before those ending at the next, the shorter first, separated by spaces:
// 文字化けに気を (文字 化け に 気 を) gives 文字化け 化けに気, 道路の逃げ水も gives 道路の逃げ水.
// Empty when there is no such join. Throws std::bad_alloc only.
utf16_text japanese_word_joins(utf16_view text);

}  // namespace kelvra::desktop
