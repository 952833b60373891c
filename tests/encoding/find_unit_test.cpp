// find_unit against the plain search, for U+0000 and LF at every position of texts of every
// length across several eight-unit steps, with none, with two, and among units whose low or high
// byte alone is the unit's (which are not it); find_nul_unit is the search for U+0000.
#include "find_unit.h"

#include <gtest/gtest.h>

#include "find_nul_unit.h"

namespace kelvra {
namespace {

TEST(find_unit, finds_the_first_of_the_unit_wherever_it_stands) {
  for (const char16_t unit : {u'\0', u'\n'}) {
    for (const char16_t filler : {u'a', u'\u3042', static_cast<char16_t>(unit | 0x0100),
                                  static_cast<char16_t>(unit << 8 | 0xFF)}) {
      for (std::size_t length = 0; length <= 40; ++length) {
        const utf16_text none(length, filler);
        EXPECT_EQ(find_unit(none, unit), utf16_view::npos) << length;
        for (std::size_t at = 0; at < length; ++at) {
          utf16_text text = none;
          text[at] = unit;
          if (at + 9 < length) text[at + 9] = unit;
          EXPECT_EQ(find_unit(text, unit), at) << "length " << length << ", unit at " << at;
          if (unit == u'\0') {
            EXPECT_EQ(find_nul_unit(text), at);
          }
          // The search starts at the view's own first unit, wherever that lies in memory.
          EXPECT_EQ(find_unit(utf16_view(text).substr(1), unit),
                    at == 0 ? (at + 9 < length ? 8 : utf16_view::npos) : at - 1);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvra
