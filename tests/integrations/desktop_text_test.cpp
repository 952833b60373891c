// The text shaping for the desktops' indexers: Japanese words spaced (Baloo keeps a run between
// spaces as one term), their compounds joined (a typed compound finds its log), and long texts
// cut into parts within Tracker's word cap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_parts.h"
#include "utf8_encode.h"
#include "word_joins.h"
#include "word_spacing.h"

namespace kelvra::desktop {
namespace {

std::string utf8(utf16_view text) { return to_utf8(text); }

TEST(word_spacing, separates_the_words_of_japanese_runs_and_leaves_the_rest) {
  const struct {
    const char16_t* text;
    const char16_t* spaced;
  } cases[] = {
      {u"道路の逃げ水も仲間らしい", u"道路 の 逃げ水 も 仲間 らしい"},
      // Latin words and numbers beside Japanese ones are words of their own, as they are.
      {u"EUC-JPの違い", u"EUC-JP の 違い"},
      {u"ID:Kel1vraA 2007/03/15", u"ID:Kel1vraA 2007/03/15"},
      // Spaces, line ends and punctuation already part words: nothing is added beside them.
      {u"道路 の\n逃げ水。仲間", u"道路 の\n逃げ水。仲間"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8(with_word_spaces(c.text)), utf8(c.spaced)) << utf8(c.text);
  }
}

TEST(word_joins, joins_two_and_three_adjacent_japanese_words_once_each_but_not_at_a_particle) {
  const struct {
    const char16_t* text;
    const char16_t* joins;
  } cases[] = {
      {u"文字化けに気を", u"文字化け 化けに気"},
      // No join begins or ends with a word of one hiragana; one inside is joined.
      {u"道路の逃げ水も仲間らしい", u"道路の逃げ水 逃げ水も仲間 仲間らしい"},
      {u"符号化方式です", u"符号化 化方式 符号化方式 方式です 化方式です"},
      // A join never crosses a space, punctuation or a Latin word, and is written once.
      {u"文字化け。文字化け EUC-JPで保存", u"文字化け"},
      {u"道路 の", u""},
      {u"ログ", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8(japanese_word_joins(c.text)), utf8(c.joins)) << utf8(c.text);
  }
}

TEST(text_parts, cuts_at_the_last_post_end_within_the_cap_and_keeps_every_character) {
  const struct {
    const char16_t* text;
    std::size_t max_words;
    std::vector<const char16_t*> parts;
  } cases[] = {
      {u"a b\n\nc d\n\ne", 100, {u"a b\n\nc d\n\ne"}},
      // Posts of two words, three words a part: one post a part.
      {u"a b\n\nc d\n\ne f", 3, {u"a b", u"\n\nc d", u"\n\ne f"}},
      {u"a b\n\nc d\n\ne f", 4, {u"a b\n\nc d", u"\n\ne f"}},
      // A post longer than a part is cut between words; punctuation counts as a word.
      {u"a b c d e", 2, {u"a b ", u"c d ", u"e"}},
      {u"道路の逃げ水。", 2, {u"道路の", u"逃げ水。"}},
      {u"", 5, {u""}},
  };
  for (const auto& c : cases) {
    const std::vector<utf16_view> parts = text_parts(c.text, c.max_words);
    std::vector<std::string> got, expected;
    for (const utf16_view part : parts) got.push_back(utf8(part));
    for (const char16_t* part : c.parts) expected.push_back(utf8(part));
    EXPECT_EQ(got, expected) << utf8(c.text);
  }
}

}  // namespace
}  // namespace kelvra::desktop
