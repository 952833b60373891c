// append_utf8 and to_utf8 against a plain encoder that writes a code point at a time, on
// chosen texts and on seeded random texts of ASCII runs, characters of every length, surrogate
// pairs and lone surrogates anywhere, the ends of the text included.
#include "utf8_encode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kelvra {
namespace {

// One code point at a time, a byte at a time: a surrogate pair is one supplementary code
// point, any other surrogate U+FFFD.
byte_text reference_utf8(utf16_view text) {
  byte_text out;
  const auto put = [&](char32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      put(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      put(0xFFFD);
    } else {
      put(u);
    }
  }
  return out;
}

TEST(utf8_encode, writes_each_kind_of_unit) {
  const struct {
    const char* what;
    std::u16string text;
    byte_text utf8;
  } cases[] = {
      {"empty", u"", ""},
      {"ASCII and NUL", std::u16string(u"a\0b", 3), byte_text("a\0b", 3)},
      {"a run of ASCII longer than a block", u"0123456789abcdefg", "0123456789abcdefg"},
      {"two bytes", u"\u00E9\u07FF", "\xC3\xA9\xDF\xBF"},
      {"three bytes", u"\u0800\u65E5\uFFFF", "\xE0\xA0\x80\xE6\x97\xA5\xEF\xBF\xBF"},
      {"a surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"a lone high surrogate at the end", std::u16string(1, char16_t{0xD800}), "\xEF\xBF\xBD"},
      {"a lone low surrogate", std::u16string{char16_t{0xDC00}, u'a'},
       "\xEF\xBF\xBD"
       "a"},
      {"a high surrogate before a non-surrogate", std::u16string{char16_t{0xDBFF}, u'\u65E5'},
       "\xEF\xBF\xBD\xE6\x97\xA5"},
      {"ASCII block ended by a non-ASCII unit", u"abcdefg\u00E9abcdefgh",
       "abcdefg\xC3\xA9"
       "abcdefgh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(to_utf8(c.text), c.utf8);
  }
}

// Units drawn from ranges that each take another path: ASCII runs, two- and three-byte
// characters, high and low surrogates alone or as pairs.
std::u16string random_text(std::mt19937& random, std::size_t size) {
  std::uniform_int_distribution<int> kind(0, 7), run(1, 40);
  std::uniform_int_distribution<int> ascii(0, 0x7F), two(0x80, 0x7FF), three(0x800, 0xFFFF);
  std::uniform_int_distribution<int> high(0xD800, 0xDBFF), low(0xDC00, 0xDFFF);
  std::u16string text;
  while (text.size() < size) {
    switch (kind(random)) {
      case 0:
      case 1:
        for (int k = run(random); k > 0; --k) text += static_cast<char16_t>(ascii(random));
        break;
      case 2:
        text += static_cast<char16_t>(two(random));
        break;
      case 3:
      case 4:
        text += static_cast<char16_t>(three(random));
        break;
      case 5:
        text += static_cast<char16_t>(high(random));
        break;
      case 6:
        text += static_cast<char16_t>(low(random));
        break;
      case 7:
        text += static_cast<char16_t>(high(random));
        text += static_cast<char16_t>(low(random));
        break;
    }
  }
  return text;
}

TEST(utf8_encode, matches_the_plain_encoder_on_random_text) {
  std::mt19937 random(12);
  std::uniform_int_distribution<std::size_t> length(0, 300);
  for (int round = 0; round < 2000; ++round) {
    const std::u16string text = random_text(random, round < 10 ? 100'000 : length(random));
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(to_utf8(text), reference_utf8(text));
    // Appending keeps what the output held, and a text cut anywhere is encoded alike.
    byte_text out = "kept";
    const utf16_view cut = utf16_view(text).substr(0, text.size() / 2);
    append_utf8(cut, out);
    ASSERT_EQ(out, "kept" + reference_utf8(cut));
  }
}

}  // namespace
}  // namespace kelvra
