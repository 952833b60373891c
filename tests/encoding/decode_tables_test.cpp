// The three generated decoding tables: their contents against the published mappings, their
// entry counts and shapes, and the half-width katakana leaves they share.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>

#include "byte_classes.h"
#include "cp932_decode_table.h"
#include "eucjp_decode_table.h"
#include "jisx0212_decode_table.h"
#include "reference_decoders.h"

namespace kelvra {
namespace {

using unit_table = decode_table<std::uint32_t>;

// One row of expected figures for a table. The mapping is held as a function, so nothing is built
// until a test calls it. entries counts the keys with a unit other than 0, level2_arrays the
// level1 slots that do not point at the shared empty array, and leaves the distinct leaf addresses
// behind them.
struct table_case {
  const char* name;
  const unit_table& table;
  const testing::mapping& (*reference)();
  int entries;
  int level2_arrays;
  int leaves;
};

const table_case table_cases[] = {
    {"cp932", cp932_decode_table, testing::cp932_reference_mapping, 7787, 46, 257},
    {"eucjp", eucjp_decode_table, testing::eucjp_reference_mapping, 7389, 83, 243},
    {"jisx0212", jisx0212_decode_table, testing::jisx0212_reference_mapping, 6067, 68, 200},
};

class decode_table_test : public ::testing::TestWithParam<table_case> {};

// Walks all 65536 keys, so a stray entry is found as surely as a wrong or absent one. The
// assertion ends the test at the first mismatch, which keeps a badly generated table from printing
// thousands of failures.
TEST_P(decode_table_test, every_key_maps_as_the_published_mapping) {
  const table_case& c = GetParam();
  const testing::mapping& reference = c.reference();
  int entries = 0;
  // The counter must be wider than 16 bits: a 16-bit key would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (std::uint32_t key = 0; key <= 0xFFFF; ++key) {
    const std::uint32_t entry = c.table.lookup(key);
    const auto found = reference.find(static_cast<std::uint16_t>(key));
    // Lookup answers 0 for a key without an entry, so a key absent from the reference is compared
    // as 0.
    const std::uint32_t expected = found == reference.end() ? 0 : found->second;
    ASSERT_EQ(entry, expected) << c.name << " key 0x" << std::hex << key;
    ASSERT_LE(entry, 0xFFFFu);
    entries += entry != 0;
  }
  EXPECT_EQ(entries, c.entries);
}

// Walks the table's pointers instead of looking keys up, so it notices storage that lookups cannot
// show, such as a leaf that was not shared or one that holds nothing.
TEST_P(decode_table_test, holds_its_entries_in_the_stated_arrays_and_leaves) {
  const table_case& c = GetParam();
  int level2_arrays = 0;
  // Leaves are gathered by address, so one reached from several slots counts once. The middle
  // arrays are counted per level1 slot instead.
  std::set<const unit_table::leaf*> leaves;
  for (const unit_table::level2* middle : c.table.level1) {
    // An empty slot points at the shared empty arrays, never nowhere.
    ASSERT_NE(middle, nullptr) << c.name;
    // Emptiness is judged by address, not by contents: a separate array full of empty leaves would
    // still be counted.
    if (middle == &unit_table::empty_level2) continue;
    ++level2_arrays;
    for (const unit_table::leaf* leaf : *middle) {
      ASSERT_NE(leaf, nullptr) << c.name;
      if (leaf == &unit_table::empty_leaf) continue;
      leaves.insert(leaf);
      bool any = false;
      for (std::uint32_t entry : *leaf) any = any || entry != 0;
      // A leaf holding only zeros should have been replaced by the shared empty one.
      EXPECT_TRUE(any) << c.name << ": a leaf without entries";
    }
  }
  EXPECT_EQ(level2_arrays, c.level2_arrays);
  EXPECT_EQ(static_cast<int>(leaves.size()), c.leaves);
}

// The lambda's result becomes part of each test's name, so the names in table_cases must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(tables, decode_table_test, ::testing::ValuesIn(table_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(decode_tables, half_width_katakana_leaves_are_shared_by_cp932_and_the_ss2_row) {
  for (int slot : {5, 6}) {
    // Without this check the comparison below would also pass if both slots pointed at the empty
    // leaf.
    ASSERT_NE((*cp932_decode_table.level1[0x00])[slot], &unit_table::empty_leaf);
    EXPECT_EQ((*cp932_decode_table.level1[0x00])[slot], (*eucjp_decode_table.level1[0x8E])[slot]);
  }
  for (std::uint32_t b = 0xA0; b <= 0xDF; ++b) {
    // 0xA0 lies in the first shared leaf but has no character. From 0xA1 on the units run in step:
    // 0xB1 gives 0xFF61 + 0xB1 - 0xA1 = 0xFF71.
    const std::uint32_t expected = b == 0xA0 ? 0 : 0xFF61 + b - 0xA1;
    EXPECT_EQ(cp932_decode_table.lookup(b), expected);
    EXPECT_EQ(eucjp_decode_table.lookup(0x8E00 | b), expected);
  }
}

// The decoders take any pair whose first byte is 0x80-0xFF and whose unit is not 0 as a
// character: above 0x7F, the pair tables may hold entries only for a lead byte with a byte that
// can trail it.
TEST(decode_tables, above_the_ascii_row_only_lead_and_trail_pairs_have_entries) {
  struct pair_table_case {
    const char* name;
    const unit_table& table;
    const std::array<std::uint8_t, 256>& lead_bytes;
    const std::array<std::uint8_t, 256>& trail_bytes;
  };
  const pair_table_case cases[] = {{"cp932", cp932_decode_table, sjis_lead_bytes, sjis_trail_bytes},
                                   {"eucjp", eucjp_decode_table, euc_lead_bytes, euc_trail_bytes}};
  for (const pair_table_case& c : cases) {
    // Starting at 0x80 leaves out row 0, where code page 932 keeps its single-byte katakana under
    // keys such as 0x00B1.
    for (std::uint32_t lead = 0x80; lead <= 0xFF; ++lead) {
      for (std::uint32_t trail = 0; trail <= 0xFF; ++trail) {
        // The rule runs one way only: a valid lead and trail may lack an entry, as 0x8540 does in
        // code page 932.
        if (c.table.lookup(lead << 8 | trail) == 0) continue;
        EXPECT_TRUE(c.lead_bytes[lead] && c.trail_bytes[trail])
            << c.name << " key 0x" << std::hex << (lead << 8 | trail);
      }
    }
  }
}

// One key and the unit it must give, for values worth pinning by hand, independent of the
// reference mappings.
struct telling_value {
  const unit_table& table;
  std::uint32_t key;
  std::uint32_t unit;  // 0: no entry
};

TEST(decode_tables, telling_values) {
  const telling_value values[] = {
      // Code page 932's own choices, and characters it carries at two or three codes.
      {cp932_decode_table, 0x815F, 0xFF3C},
      {cp932_decode_table, 0x8160, 0xFF5E},
      {cp932_decode_table, 0x8161, 0x2225},
      {cp932_decode_table, 0x817C, 0xFF0D},
      {cp932_decode_table, 0x8191, 0xFFE0},
      {cp932_decode_table, 0x8192, 0xFFE1},
      {cp932_decode_table, 0x81CA, 0xFFE2},
      {cp932_decode_table, 0xEEF9, 0xFFE2},
      {cp932_decode_table, 0xFA54, 0xFFE2},
      {cp932_decode_table, 0x81E6, 0x2235},
      {cp932_decode_table, 0x879A, 0x2235},
      {cp932_decode_table, 0xFA5B, 0x2235},
      {cp932_decode_table, 0x8754, 0x2160},
      {cp932_decode_table, 0xFA4A, 0x2160},
      {cp932_decode_table, 0xFC4B, 0x9ED1},
      {cp932_decode_table, 0xFC4C, 0},
      {cp932_decode_table, 0xF040, 0},
      {cp932_decode_table, 0xF9FC, 0},
      {cp932_decode_table, 0x8540, 0},
      {cp932_decode_table, 0x8240, 0},
      {cp932_decode_table, 0x00A0, 0},
      {cp932_decode_table, 0x0041, 0},
      // EUC-JP takes code page 932's values by row and cell, without the repeats.
      {eucjp_decode_table, 0xA1C0, 0xFF3C},
      {eucjp_decode_table, 0xA1C1, 0xFF5E},
      {eucjp_decode_table, 0xA1C2, 0x2225},
      {eucjp_decode_table, 0xA1DD, 0xFF0D},
      {eucjp_decode_table, 0xA1F1, 0xFFE0},
      {eucjp_decode_table, 0xA1F2, 0xFFE1},
      {eucjp_decode_table, 0xA2CC, 0xFFE2},
      {eucjp_decode_table, 0xADA1, 0x2460},
      {eucjp_decode_table, 0xF9A1, 0x7E8A},
      {eucjp_decode_table, 0xFCFE, 0xFF02},
      {eucjp_decode_table, 0xADF0, 0},
      {eucjp_decode_table, 0xFCFB, 0},
      {eucjp_decode_table, 0x90A1, 0},
      {eucjp_decode_table, 0x8EE0, 0},
      // JIS X 0212 as the Unicode Consortium's table maps it.
      {jisx0212_decode_table, 0xA2AF, 0x02D8},
      {jisx0212_decode_table, 0xA2B7, 0x007E},
      {jisx0212_decode_table, 0xA2F1, 0x2116},
      {jisx0212_decode_table, 0xB0A1, 0x4E02},
      {jisx0212_decode_table, 0xEDE3, 0x9FA5},
  };
  for (const telling_value& v : values) {
    EXPECT_EQ(v.table.lookup(v.key), v.unit) << "key 0x" << std::hex << v.key;
  }
}

// Holds for EUC-JP but not for code page 932, where 0x81CA, 0xEEF9 and 0xFA54 all give 0xFFE2.
TEST(decode_tables, every_euc_jp_unit_comes_from_one_code) {
  std::set<std::uint32_t> seen;
  for (std::uint32_t key = 0; key <= 0xFFFF; ++key) {
    const std::uint32_t unit = eucjp_decode_table.lookup(key);
    // Keys without an entry all give 0 and would otherwise count as repeats.
    if (unit == 0) continue;
    EXPECT_TRUE(seen.insert(unit).second) << "unit 0x" << std::hex << unit;
  }
}

}  // namespace
}  // namespace kelvra
