// The decoding kernel's vector path against its scalar path, which decides what the text is:
// every pair of bytes at every offset of a block, after ASCII and after pairs, kana and kanji
// mixed behind every offset, and seeded random text; the pieces the vector path rests on (its
// lead-byte masks and the pair rows it loads from) against the plain rule and the decode
// tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "block_kernel.h"
#include "byte_classes.h"
#include "cp932_decode_table.h"
#include "decode_path.h"
#include "euc_to_unicode_engine.h"
#include "eucjp_decode_table.h"
#include "pair_rows.h"
#include "sjis_cp932_to_unicode_engine.h"

namespace kelvra {
namespace {

using translate_into_on_function = decoded_span (*)(decode_path, byte_view, char16_t*) noexcept;

struct path_kind {
  const char* name;
  translate_into_on_function translate_into_on;
  const std::array<std::uint8_t, 256>& lead_bytes;
  // A mapped two-byte character, to stand before the pair under test.
  const char* pair;
  // Two mapped kanji, and the first and last pair of the hiragana and katakana rows with the
  // pairs next to them.
  const char* kanji[2];
  std::vector<std::string> row_edges;

  friend void PrintTo(const path_kind& k, std::ostream* os) { *os << k.name; }
};

const path_kind path_kinds[] = {
    {"sjis",
     sjis_cp932_to_unicode_engine::translate_into_on,
     sjis_lead_bytes,
     "\x82\xA0",
     {"\x93\xFA", "\x96\x7B"},
     {"\x82\x9E", "\x82\x9F", "\x82\xF1", "\x82\xF2", "\x83\x3F", "\x83\x40", "\x83\x7E",
      "\x83\x7F", "\x83\x80", "\x83\x96", "\x83\x97"}},
    {"euc",
     euc_to_unicode_engine::translate_into_on,
     euc_lead_bytes,
     "\xA4\xA2",
     {"\xC6\xFC", "\xCB\xDC"},
     {"\xA4\xA0", "\xA4\xA1", "\xA4\xF3", "\xA4\xF4", "\xA5\xA0", "\xA5\xA1", "\xA5\xF6",
      "\xA5\xF7"}},
};

// What a path makes of bytes, into memory of exactly one unit per byte.
struct decoded {
  std::size_t bytes;
  std::u16string text;
  bool operator==(const decoded&) const = default;
};

decoded decode_on(const path_kind& kind, decode_path path, const std::string& bytes) {
  std::vector<char16_t> room(bytes.size());
  const decoded_span span = kind.translate_into_on(path, bytes, room.data());
  return {span.bytes, std::u16string(room.data(), span.units)};
}

class decode_paths : public ::testing::TestWithParam<path_kind> {
 protected:
  void SetUp() override {
    if (!vector_path_available()) GTEST_SKIP() << "no vector path on this build or processor";
  }

  // Whether both paths make the same of bytes.
  ::testing::AssertionResult agree(const std::string& bytes) {
    if (decode_on(GetParam(), decode_path::vector, bytes) ==
        decode_on(GetParam(), decode_path::scalar, bytes)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the paths differ";
  }
};

TEST_P(decode_paths, every_pair_at_every_offset_of_a_block_decodes_as_on_the_scalar_path) {
  // Behind the pair: more than two blocks of pairs and ASCII, so that the blocks, not the last
  // bytes' loop, take it.
  std::string after;
  for (int k = 0; k < 8; ++k) after.append(GetParam().pair).append("abcde");
  for (std::size_t offset = 0; offset <= block_bytes; ++offset) {
    // Before the pair, ASCII, or pairs and at most one ASCII byte.
    std::string ascii(offset, 'a');
    std::string pairs;
    for (std::size_t k = 0; k < offset / 2; ++k) pairs += GetParam().pair;
    if (offset % 2 == 1) pairs += 'a';
    for (const std::string* before : {&ascii, &pairs}) {
      std::string text = *before + "??" + after;
      for (unsigned first = 0x80; first < 0x100; ++first) {
        for (unsigned second = 0; second < 0x100; ++second) {
          text[offset] = static_cast<char>(first);
          text[offset + 1] = static_cast<char>(second);
          ASSERT_TRUE(agree(text))
              << std::hex << "pair " << first << " " << second << std::dec << " at offset "
              << offset << " after " << (before == &ascii ? "ASCII" : "pairs");
        }
      }
    }
  }
}

TEST_P(decode_paths, kana_and_kanji_mixed_at_every_offset_decode_as_on_the_scalar_path) {
  // Blocks of kana, of kanji and of both, behind every offset, with the edge pair of a kana
  // row, an unmapped pair or a byte that cannot trail among them, and ASCII between.
  const path_kind& kind = GetParam();
  std::mt19937 random(27);
  std::vector<std::string> odd_pairs = kind.row_edges;
  odd_pairs.push_back(std::string(1, kind.pair[0]) + "\x40");  // an unmapped pair
  odd_pairs.push_back(std::string(1, kind.pair[0]) + "\x20");  // a byte that cannot trail
  odd_pairs.push_back("");
  for (std::size_t offset = 0; offset <= 2 * block_bytes; ++offset) {
    for (int kanji_share : {0, 1, 2, 3, 4}) {
      for (const std::string& odd : odd_pairs) {
        std::string text(offset, 'a');
        for (int k = 0; k < 60; ++k) {
          if (k == 20) text += odd;
          const bool kanji = std::uniform_int_distribution<int>(0, 3)(random) < kanji_share;
          text += kanji ? kind.kanji[k % 2] : kind.pair;
          if (std::uniform_int_distribution<int>(0, 9)(random) == 0) text += 'b';
        }
        text.append(2 * block_bytes, 'c');
        ASSERT_TRUE(agree(text)) << "offset " << offset << ", kanji " << kanji_share << "/4";
      }
    }
  }
}

TEST_P(decode_paths, random_text_decodes_as_on_the_scalar_path) {
  std::mt19937 random(27);
  // Text as logs are (runs of ASCII, of kana and of kanji), with now and then any byte at all.
  const std::string pair = GetParam().pair;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int pieces = std::uniform_int_distribution<int>(1, 40)(random);
    for (int k = 0; k < pieces; ++k) {
      const int run = std::uniform_int_distribution<int>(0, 24)(random);
      switch (std::uniform_int_distribution<int>(0, 4)(random)) {
        case 0:
          text.append(run, 'x');
          break;
        case 1:
          for (int r = 0; r < run; ++r) text += pair;
          break;
        case 4:
          for (int r = 0; r < run; ++r) text += GetParam().kanji[r % 2];
          break;
        case 2:
          // Mapped or not: a byte that may lead and any byte after it.
          for (int r = 0; r < run; ++r) {
            unsigned lead;
            do lead = std::uniform_int_distribution<unsigned>(0x80, 0xFF)(random);
            while (!GetParam().lead_bytes[lead]);
            text += static_cast<char>(lead);
            text += static_cast<char>(std::uniform_int_distribution<int>(0x40, 0xFF)(random));
          }
          break;
        default:
          for (int r = 0; r < run; ++r)
            text += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
      }
    }
    ASSERT_TRUE(agree(text)) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(engines, decode_paths, ::testing::ValuesIn(path_kinds),
                         [](const auto& info) { return std::string(info.param.name); });

// The lead bytes of a block by the rule itself: a candidate leads unless the byte before leads.
std::uint64_t leads_one_by_one(std::uint64_t candidates) {
  std::uint64_t leads = 0;
  for (int bit = 0; bit < 62; ++bit) {
    const bool after_lead = bit > 0 && (leads >> (bit - 1) & 1);
    if ((candidates >> bit & 1) && !after_lead) leads |= std::uint64_t{1} << bit;
  }
  return leads;
}

TEST(pair_leads, marks_the_leads_the_rule_marks) {
  for (std::uint64_t candidates = 0; candidates < 1 << 16; ++candidates)
    ASSERT_EQ(pair_leads(candidates), leads_one_by_one(candidates)) << std::hex << candidates;
  std::mt19937_64 random(27);
  for (int k = 0; k < 100000; ++k) {
    // Sparse and dense masks both: the and of two random words, or the or.
    const std::uint64_t a = random(), b = random();
    for (const std::uint64_t candidates : {a & b, a | b, a}) {
      const std::uint64_t block = candidates & ((std::uint64_t{1} << 33) - 1);
      ASSERT_EQ(pair_leads(block), leads_one_by_one(block)) << std::hex << block;
    }
  }
}

TEST(pair_rows, hold_what_the_decode_tables_hold_for_every_lead_and_trail) {
  struct table_kind {
    const pair_rows& rows;
    const decode_table<std::uint32_t>& table;
    const std::array<std::uint8_t, 256>& lead_bytes;
  };
  for (const table_kind& kind : {table_kind{cp932_pair_rows, cp932_decode_table, sjis_lead_bytes},
                                 table_kind{eucjp_pair_rows, eucjp_decode_table, euc_lead_bytes}}) {
    for (unsigned lead = 0; lead < 0x100; ++lead) {
      if (!kind.lead_bytes[lead]) continue;
      for (unsigned trail = 0; trail < 0x100; ++trail) {
        ASSERT_EQ(kind.rows.unit(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)),
                  kind.table.lookup(lead << 8 | trail))
            << std::hex << lead << " " << trail;
      }
    }
    EXPECT_EQ(kind.rows.units[kind.rows.size()], 0) << "the entry past the rows";
  }
}

}  // namespace
}  // namespace kelvra
