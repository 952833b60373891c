#pragma once
// Spaces between the words of Japanese text that is written without them, for indexers that
// take a run of letters between spaces as one term (Baloo keeps 道路の逃げ水も仲間らしい whole).
#include "text.h"

namespace kelvra::desktop {

// text with a space wherever ICU's word break iterator (dictionary-based for Japanese) ends a
// word and the next begins with nothing between them, when one of the two is kana or ideographs:
// 道路の逃げ水も仲間らしい becomes 道路 の 逃げ水 も 仲間 らしい, EUC-JPの becomes EUC-JP の.
// Words of Latin letters and numbers are left as they are, as is everything but words. Throws
// std::bad_alloc only.
utf16_text with_word_spaces(utf16_view text);

}  // namespace kelvra::desktop
