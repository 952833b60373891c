// The three scorers on short byte strings: score and errors after feeding fresh scorers.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "euc_scorer.h"
#include "sjis_scorer.h"
#include "utf8_scorer.h"

namespace kelvra {
namespace {

// Runs hand-worked byte strings through the Shift_JIS, EUC-JP and UTF-8 scorers and compares the
// weight gathered with the errors counted. A fresh scorer takes the bytes one at a time through
// feed, and its public members are then read directly. One shared table gives every string to all
// three scorers, while smaller tables also check the state left after the last byte. The closing
// tests cover the net score and the member layout.
struct tally {
  std::int32_t score;
  std::uint32_t errors;
  bool operator==(const tally&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in tally's namespace;
// a failure then reads as "27572/0" instead of raw bytes.
void PrintTo(const tally& t, std::ostream* os) { *os << t.score << "/" << t.errors; }

// Returns the scorer itself so that callers can also look at state. No call marks the end of
// input, so a sequence still pending adds neither score nor error.
template <class Scorer>
Scorer fed(const std::vector<std::uint8_t>& bytes) {
  Scorer scorer;
  for (const std::uint8_t b : bytes) scorer.feed(b);
  return scorer;
}

template <class Scorer>
tally tally_of(const std::vector<std::uint8_t>& bytes) {
  const Scorer scorer = fed<Scorer>(bytes);
  // Brace initialization rejects narrowing, so widening a scorer member would stop this from
  // compiling.
  return {scorer.score, scorer.errors};
}

struct scorer_case {
  const char* what;
  std::vector<std::uint8_t> bytes;
  tally sjis, euc, utf8;
};

// Weights add up per character: A4 before an ASCII byte gives Shift_JIS 3752, so A4 A2 at 4028 is
// two half-width katakana, 3752 + 276. In UTF-8 a continuation byte with nothing pending is an
// error by itself, hence 2 for 82 A0.
const scorer_case scorer_cases[] = {
    {"hiragana a in Shift_JIS", {0x82, 0xA0}, {27572, 0}, {0, 0}, {0, 2}},
    {"hiragana a in EUC-JP", {0xA4, 0xA2}, {4028, 0}, {27572, 0}, {0, 2}},
    {"hiragana a in UTF-8", {0xE3, 0x81, 0x82}, {0, 0}, {0, 0}, {27572, 0}},
    {"a rare kanji in EUC-JP reads as two katakana", {0xDD, 0xB5}, {4487, 0}, {117, 0}, {0, 0}},
    {"ideographic space in Shift_JIS", {0x81, 0x40}, {395578, 0}, {0, 0}, {0, 1}},
    {"ideographic space in EUC-JP", {0xA1, 0xA1}, {1440, 0}, {395578, 0}, {0, 2}},
    {"FF is invalid but for EUC-JP", {0xFF}, {0, 1}, {0, 0}, {0, 1}},
    {"FD leaves EUC-JP and UTF-8 pending", {0xFD}, {0, 1}, {0, 0}, {0, 0}},
    {"80 is only a UTF-8 error", {0x80}, {0, 0}, {0, 0}, {0, 1}},
    {"a lead byte before a space", {0x81, 0x20}, {0, 1}, {0, 0}, {0, 1}},
    {"the byte rejected after a lead is consumed",
     {0x81, 0x20, 0x82, 0xA0},
     {27572, 1},
     {0, 0},
     {0, 3}},
    {"EUC-JP lead before an ASCII byte", {0xA4, 0x41}, {3752, 0}, {0, 1}, {0, 1}},
    {"a NUL is an error everywhere", {0x00}, {0, 1}, {0, 1}, {0, 1}},
    {"a NUL breaks every pending sequence", {0x82, 0x00, 0xA0}, {0, 1}, {0, 1}, {0, 3}},
    {"ASCII weighs nothing", {'a', 'b', 0x7F, 0x01}, {0, 0}, {0, 0}, {0, 0}},
    {"an incomplete last sequence costs nothing", {0x41, 0x82}, {0, 0}, {0, 0}, {0, 1}},
};

void PrintTo(const scorer_case& c, std::ostream* os) { *os << c.what; }

class scorer_table : public testing::TestWithParam<scorer_case> {};

TEST_P(scorer_table, gives_score_and_errors) {
  const scorer_case& c = GetParam();
  EXPECT_EQ(tally_of<sjis_scorer>(c.bytes), c.sjis) << c.what << ": Shift_JIS";
  EXPECT_EQ(tally_of<euc_scorer>(c.bytes), c.euc) << c.what << ": EUC-JP";
  EXPECT_EQ(tally_of<utf8_scorer>(c.bytes), c.utf8) << c.what << ": UTF-8";
}

// Test names allow no spaces, so the index stands in for what; inserting a case renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(cases, scorer_table, testing::ValuesIn(scorer_cases),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

// Cases that concern one scorer only.
struct single_case {
  const char* what;
  std::vector<std::uint8_t> bytes;
  tally expected;
  // 0 when nothing is pending, 1 when a pair waits for its trail, and negative for the number of
  // bytes still to come.
  std::int32_t state;  // the state after the last byte
};

const single_case sjis_cases[] = {
    {"7F cannot trail", {0x82, 0x7F}, {0, 1}, 0},
    {"FD cannot trail", {0x82, 0xFD}, {0, 1}, 0},
    {"half-width katakana alone", {0xB1}, {784, 0}, 0},
    {"80 and A0 are single bytes of no weight", {0x80, 0xA0}, {0, 0}, 0},
    {"a lead byte waits for its trail", {0xE3}, {0, 0}, 1},
    {"an unlisted pair weighs nothing", {0x88, 0x9F}, {0, 0}, 0},
};

// After 8F 00 A1 the state is 1, not 0: the NUL cancels the skip, so A1 opens a new pair.
const single_case euc_cases[] = {
    {"SS3 and two bytes are skipped", {0x8F, 0xA1, 0xA1}, {0, 0}, 0},
    {"a NUL after SS3 ends the skip", {0x8F, 0x00, 0xA1}, {0, 1}, 1},
    {"SS2 katakana", {0x8E, 0xB1}, {784, 0}, 0},
    {"the bytes after SS3 are not examined", {0x8F, 0x41, 0xFF}, {0, 0}, 0},
    {"SS3 waits for two bytes", {0x8F, 0xA1}, {0, 0}, -1},
    {"any high byte completes a pair", {0xFE, 0xFF}, {0, 0}, 0},
    {"80-8D, A0 and FF are passed over", {0x80, 0x8D, 0xA0, 0xFF}, {0, 0}, 0},
};

// E3 E3 81 82 counts 3 errors: the second E3 is used up by breaking the first, which leaves 81 and
// 82 stray. F0 83 81 82 assembles to 3 << 12 | 1 << 6 | 2 = 0x3042, the same key as E3 81 82, and
// so earns the same 27572.
const single_case utf8_cases[] = {
    {"a new lead byte breaks a sequence and is consumed", {0xE3, 0xE3, 0x81, 0x82}, {0, 3}, 0},
    {"above U+FFFF weighs nothing", {0xF0, 0x9F, 0x98, 0x80}, {0, 0}, 0},
    {"a surrogate is assembled like any value", {0xED, 0xA0, 0x80}, {0, 0}, 0},
    {"a six-byte form is accepted", {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, {0, 0}, 0},
    {"an overlong form is accepted", {0xC1, 0x81}, {0, 0}, 0},
    {"FE cannot begin a sequence", {0xFE}, {0, 1}, 0},
    {"FD expects five continuation bytes", {0xFD}, {0, 0}, -5},
    {"an overlong form of a listed character is looked up unchanged",
     {0xF0, 0x83, 0x81, 0x82},
     {27572, 0},
     0},
};

template <class Scorer>
void check(const single_case& c) {
  const Scorer scorer = fed<Scorer>(c.bytes);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ((tally{scorer.score, scorer.errors}), c.expected) << c.what;
  EXPECT_EQ(scorer.state, c.state) << c.what;
}

TEST(sjis_scorer, single_cases) {
  for (const single_case& c : sjis_cases) check<sjis_scorer>(c);
}

TEST(euc_scorer, single_cases) {
  for (const single_case& c : euc_cases) check<euc_scorer>(c);
}

TEST(utf8_scorer, single_cases) {
  for (const single_case& c : utf8_cases) check<utf8_scorer>(c);
}

TEST(utf8_scorer, weighs_the_code_points_code_page_932_assigns) {
  // ～ as U+FF5E (not U+301C), ― as U+2015, － as U+FF0D: each listed, so each weighs something.
  for (const std::vector<std::uint8_t>& bytes :
       {std::vector<std::uint8_t>{0xEF, 0xBD, 0x9E}, std::vector<std::uint8_t>{0xE2, 0x80, 0x95},
        std::vector<std::uint8_t>{0xEF, 0xBC, 0x8D}}) {
    // Only the sign is checked, so the weights themselves may change without touching this test.
    EXPECT_GT(tally_of<utf8_scorer>(bytes).score, 0);
  }
  EXPECT_EQ(tally_of<utf8_scorer>({0xE3, 0x80, 0x9C}).score, 0);  // U+301C is not the key
}

TEST(net_score, charges_the_penalty_per_error) {
  // The penalty equals the weight of one ideographic space, so a single error cancels one such
  // character.
  EXPECT_EQ(invalid_sequence_penalty, 395578);
  EXPECT_EQ(net_score(fed<sjis_scorer>({0x81, 0x20, 0x82, 0xA0})), 27572 - 395578);
  EXPECT_EQ(net_score(fed<utf8_scorer>({0x82, 0xA0})), -2 * 395578);
  // The extremes of a 256-byte window stay within 32 bits.
  std::vector<std::uint8_t> spaces;
  for (int i = 0; i < 128; ++i) spaces.insert(spaces.end(), {0x81, 0x40});
  EXPECT_EQ(net_score(fed<sjis_scorer>(spaces)), 128 * 395578);
  // Each FF is one error, giving -101267968, well inside the signed 32-bit range.
  EXPECT_EQ(net_score(fed<utf8_scorer>(std::vector<std::uint8_t>(256, 0xFF))), -256 * 395578);
}

TEST(byte_scorer, is_four_32_bit_members) {
  static_assert(sizeof(sjis_scorer) == 16 && sizeof(euc_scorer) == 16 && sizeof(utf8_scorer) == 16);
  // Offsets are pinned for sjis_scorer alone; the other two are held to the total size.
  static_assert(offsetof(sjis_scorer, errors) == 0 && offsetof(sjis_scorer, score) == 4 &&
                offsetof(sjis_scorer, state) == 8 && offsetof(sjis_scorer, code) == 12);
  const utf8_scorer fresh;
  // The bitwise or is zero only if both members are zero.
  EXPECT_EQ(fresh.errors | fresh.code, 0u);
  EXPECT_EQ(fresh.score | fresh.state, 0);
}

}  // namespace
}  // namespace kelvra
