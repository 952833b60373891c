// find_nul_unit against the plain search, for a U+0000 at every position of texts of every
// length across several eight-unit steps, with no U+0000, with two, and with units whose low
// or high byte alone is 0 (which are not U+0000).
#include "find_nul_unit.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(find_nul_unit, finds_the_first_unit_zero_wherever_it_stands) {
  for (const char16_t filler : {u'a', u'\u3042', u'\u0100', u'\u00FF'}) {
    for (std::size_t length = 0; length <= 40; ++length) {
      const utf16_text none(length, filler);
      EXPECT_EQ(find_nul_unit(none), utf16_view::npos) << length;
      for (std::size_t at = 0; at < length; ++at) {
        utf16_text text = none;
        text[at] = u'\0';
        if (at + 9 < length) text[at + 9] = u'\0';
        EXPECT_EQ(find_nul_unit(text), at) << "length " << length << ", U+0000 at " << at;
        // The search starts at the view's own first unit, wherever that lies in memory.
        EXPECT_EQ(find_nul_unit(utf16_view(text).substr(1)),
                  at == 0 ? (at + 9 < length ? 8 : utf16_view::npos) : at - 1);
      }
    }
  }
}

}  // namespace
}  // namespace kelvra
