// The decoding engines as streams: bytes handed over in any pieces, translate after each piece
// and finish at the end give the text of one whole-string decode; what stays pending between
// calls; finish and reset.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "decode_euc_jp.h"
#include "decode_sjis_cp932.h"
#include "euc_to_unicode_engine.h"
#include "hex_bytes.h"
#include "sjis_cp932_to_unicode_engine.h"

namespace kelvra {
namespace {

using engine = bbl_translate_engine<byte_text, utf16_text>;
using testing::bytes_from_hex;

// All that differs between the engines, so that one parameterized suite runs over both. make
// returns a fresh engine behind the common base; decode and translate_into are the whole-string
// and the raw-memory routes its output is compared with.
struct engine_kind {
  const char* name;
  std::unique_ptr<engine> (*make)();
  utf16_text (*decode)(byte_view);
  decoded_span (*translate_into)(byte_view, char16_t*);
  // A short text with one of every kind of sequence, ending in an unfinished one.
  const char* sample;

  friend void PrintTo(const engine_kind& k, std::ostream* os) { *os << k.name; }
};

// Besides mapped characters, the samples hold leads with a bad trail (81 20, A4 20), single bytes
// outside the ranges (80, A0) and a lead byte serving as trail (81 81, 8F 8F A1). Losing the
// alignment at a cut would therefore change the text.
const engine_kind engine_kinds[] = {
    {"sjis", [] { return std::unique_ptr<engine>(new sjis_cp932_to_unicode_engine); },
     decode_sjis_cp932, sjis_cp932_to_unicode_engine::translate_into,
     "41 82 A0 B1 81 20 F0 40 85 40 80 A0 FD 81 81 40 93 FA 96 7B 00 0A FC 4C 82"},
    {"euc", [] { return std::unique_ptr<engine>(new euc_to_unicode_engine); }, decode_euc_jp,
     euc_to_unicode_engine::translate_into,
     "41 A4 A2 8E B1 8E 20 8F A2 B7 8F 41 42 A4 41 A4 20 80 8D A0 FF 8F 8F A1 A1 C6 FC 00 8F A2"},
};

class translate_engine : public ::testing::TestWithParam<engine_kind> {
 protected:
  // Decodes input handed over in the pieces that the cut offsets make.
  utf16_text stream(const std::string& input, std::initializer_list<std::size_t> cuts) {
    std::unique_ptr<engine> e = GetParam().make();
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
      // Cuts must rise and stay within the input: a cut below from would wrap the length to a huge
      // number and append the whole rest. Equal cuts are allowed and hand over an empty piece.
      e->pending_input.append(input, from, cut - from);
      e->translate();
      from = cut;
    }
    e->pending_input.append(input, from);
    e->translate();
    // The samples end in an unfinished sequence, which translate has to leave pending; only finish
    // turns it into replacements, as the whole-string decode does at its end.
    e->finish();
    EXPECT_TRUE(e->pending_input.empty());
    return e->output_text;
  }
};

TEST_P(translate_engine, any_two_cuts_give_the_whole_string_text) {
  const std::string input = bytes_from_hex(GetParam().sample);
  const utf16_text whole = GetParam().decode(input);
  for (std::size_t first = 0; first <= input.size(); ++first) {
    // Starting at first includes equal cuts, and both ends of the input are cut points too. The 25
    // bytes of the sjis sample have 26 offsets and so 351 pairs.
    for (std::size_t second = first; second <= input.size(); ++second) {
      ASSERT_EQ(stream(input, {first, second}), whole) << "cut at " << first << " and " << second;
    }
  }
}

TEST_P(translate_engine, byte_by_byte_gives_the_whole_string_text) {
  const std::string input = bytes_from_hex(GetParam().sample);
  std::unique_ptr<engine> e = GetParam().make();
  for (char byte : input) {
    e->pending_input += byte;
    e->translate();
    // The longest sequence has three bytes (0x8F and two more), so no more than two can wait for
    // the rest. Shift_JIS needs only one, but the bound is shared.
    EXPECT_LE(e->pending_input.size(), 2u);
  }
  e->finish();
  EXPECT_EQ(e->output_text, GetParam().decode(input));
}

TEST_P(translate_engine, random_pieces_of_a_long_text_give_the_whole_string_text) {
  // A fixed seed repeats the same text and pieces on every run with the same library, so a failure
  // can be reproduced.
  std::mt19937 random(1024);
  std::uniform_int_distribution<int> any(0, 255), piece(0, 1500);
  std::string input;
  const std::string sample = bytes_from_hex(GetParam().sample);
  while (input.size() < 20000)
    input += any(random) % 3 == 0 ? std::string(1, static_cast<char>(any(random))) : sample;
  std::unique_ptr<engine> e = GetParam().make();
  for (std::size_t from = 0; from < input.size();) {
    // A size may be zero, which calls translate with nothing new. The last size may run past the
    // end: append takes only what is left, and the loop ends before from is used again.
    const std::size_t size = piece(random);
    e->pending_input.append(input, from, size);
    e->translate();
    from += size;
  }
  e->finish();
  EXPECT_EQ(e->output_text, GetParam().decode(input));
}

// Straight into a caller's memory: the bytes consumed and the units written are those that
// translate consumes and appends, for every length of a long text's start, so that each ends
// somewhere else; nothing is written past the room for as many units as bytes.
TEST_P(translate_engine, translate_into_writes_what_translate_appends_within_its_room) {
  std::mt19937 random(2048);
  std::uniform_int_distribution<int> any(0, 255);
  std::string text;
  const std::string sample = bytes_from_hex(GetParam().sample);
  while (text.size() < 4000) {
    const int kind = any(random) % 4;
    // Single random bytes shift the samples that follow, and runs of 40 ASCII bytes stand between
    // them, so sequences fall at many offsets.
    text += kind == 0   ? std::string(1, static_cast<char>(any(random)))
            : kind == 1 ? std::string(40, 'a')
                        : sample;
  }
  constexpr char16_t guard = u'\xABCD';
  // Each length up to 400 is tried, then every 97th, which keeps the test short while the ends
  // still fall at varied points of a sequence.
  for (std::size_t length = 0; length <= text.size(); length += length < 400 ? 1 : 97) {
    const byte_view input(text.data(), length);
    std::unique_ptr<engine> e = GetParam().make();
    e->pending_input.assign(input);
    e->translate();
    // The 64 units beyond the allowed room hold a guard value, so a write past the room shows as a
    // changed unit instead of corrupting memory unnoticed, as long as it stays within them.
    std::vector<char16_t> room(length + 64, guard);
    const decoded_span decoded = GetParam().translate_into(input, room.data());
    // What translate leaves pending is what translate_into must not count as consumed.
    ASSERT_EQ(decoded.bytes, length - e->pending_input.size()) << length;
    ASSERT_EQ(utf16_view(room.data(), decoded.units), e->output_text) << length;
    // The check starts at length, not at decoded.units: units between the two are within the room
    // and may be overwritten.
    for (std::size_t k = length; k < room.size(); ++k)
      ASSERT_EQ(room[k], guard) << length << ": unit " << k;
  }
}

TEST_P(translate_engine, finish_gives_one_replacement_per_pending_byte_and_reset_starts_afresh) {
  std::unique_ptr<engine> e = GetParam().make();
  e->output_text = u"kept";
  // Three bytes are more than translate may leave behind, so this pending input is set by hand.
  // The text already in the output must stay in front of the replacements.
  e->pending_input = "\xFF\xFF\xFF";  // finish does not decode, it only replaces
  e->finish();
  EXPECT_EQ(e->output_text, u"kept???");
  EXPECT_TRUE(e->pending_input.empty());
  e->pending_input = "A";
  e->reset();
  EXPECT_TRUE(e->pending_input.empty());
  EXPECT_TRUE(e->output_text.empty());
  // After reset, translate and finish have nothing to work on; any output here would come from a
  // byte that outlived the reset.
  e->translate();
  e->finish();
  EXPECT_TRUE(e->output_text.empty());
}

// The engine's name becomes the end of each test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(engines, translate_engine, ::testing::ValuesIn(engine_kinds),
                         [](const auto& info) { return std::string(info.param.name); });

struct pending_case {
  const char* input;    // hex bytes handed to translate
  std::u16string text;  // what translate appends
  const char* pending;  // hex bytes left pending

  friend void PrintTo(const pending_case& c, std::ostream* os) { *os << '"' << c.input << '"'; }
};

// Two empty fixtures, because cases are attached to a fixture: each engine gets its own list while
// expect_translate holds the shared check.
class sjis_pending : public ::testing::TestWithParam<pending_case> {};
class euc_pending : public ::testing::TestWithParam<pending_case> {};

template <class Engine>
void expect_translate(const pending_case& c) {
  Engine e;
  // Text put in beforehand shows that translate appends and does not replace the output.
  e.output_text = u">";
  e.pending_input = bytes_from_hex(c.input);
  e.translate();
  EXPECT_EQ(e.output_text, u">" + c.text);
  EXPECT_EQ(e.pending_input, bytes_from_hex(c.pending));
}

TEST_P(sjis_pending, translate_leaves_only_an_unfinished_sequence) {
  expect_translate<sjis_cp932_to_unicode_engine>(GetParam());
}
TEST_P(euc_pending, translate_leaves_only_an_unfinished_sequence) {
  expect_translate<euc_to_unicode_engine>(GetParam());
}

// In 81 20 the space cannot be a trail, so it survives after the replacement. In 81 81 81 the
// first two bytes pair up and only the third waits.
INSTANTIATE_TEST_SUITE_P(
    cases, sjis_pending,
    ::testing::Values(pending_case{"", u"", ""}, pending_case{"41 82", u"A", "82"},
                      pending_case{"82", u"", "82"}, pending_case{"82 A0", u"\u3042", ""},
                      pending_case{"81 20", u"? ", ""}, pending_case{"B1", u"\uFF71", ""},
                      pending_case{"81 81", u"\uFF1D", ""},
                      pending_case{"81 81 81", u"\uFF1D", "81"}));

// 8F 8F A1 A1 is one unmapped three-byte sequence and a new lead, hence one replacement and a
// pending A1. In A4 41 A4 the 41 is within the trail range, so one replacement covers both bytes.
INSTANTIATE_TEST_SUITE_P(
    cases, euc_pending,
    ::testing::Values(pending_case{"41 A4", u"A", "A4"}, pending_case{"8F", u"", "8F"},
                      pending_case{"41 8F A2", u"A", "8F A2"}, pending_case{"8E", u"", "8E"},
                      pending_case{"8F A2 B7", u"~", ""}, pending_case{"8F 8F A1 A1", u"?", "A1"},
                      pending_case{"A4 41 A4", u"?", "A4"}));

}  // namespace
}  // namespace kelvra
