// The three keyed weight tables: contents, keys and three-level shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "euc_code_of.h"
#include "frequency_weights.h"
#include "weight_tables.h"

namespace kelvra {
namespace {

using testing_support::euc_code_of;

// One character with its key in each of the three tables and the weight that all of them must give
// for it.
struct telling_row {
  char32_t code_point;
  std::uint32_t sjis, euc;
  std::int32_t weight;
};

// The first twenty rows stand in rank order and are compared by index with the head of the list,
// so a new row belongs after them.
const telling_row telling_rows[] = {
    {0x3000, 0x8140, 0xA1A1, 395578}, {0x306E, 0x82CC, 0xA4CE, 150324},
    {0x30FC, 0x815B, 0xA1BC, 122124}, {0x3044, 0x82A2, 0xA4A4, 109859},
    {0x3057, 0x82B5, 0xA4B7, 102815}, {0x3002, 0x8142, 0xA1A3, 91442},
    {0x3067, 0x82C5, 0xA4C7, 90858},  {0x3001, 0x8141, 0xA1A2, 84908},
    {0x3059, 0x82B7, 0xA4B9, 84100},  {0x306B, 0x82C9, 0xA4CB, 83196},
    {0x3066, 0x82C4, 0xA4C6, 82905},  {0x306A, 0x82C8, 0xA4CA, 77586},
    {0x308B, 0x82E9, 0xA4EB, 75826},  {0x3068, 0x82C6, 0xA4C8, 70988},
    {0x30F3, 0x8393, 0xA5F3, 66550},  {0x307E, 0x82DC, 0xA4DE, 65673},
    {0x305F, 0x82BD, 0xA4BF, 65549},  {0x306F, 0x82CD, 0xA4CF, 63876},
    {0xFF1A, 0x8146, 0xA1A7, 62256},  {0x3092, 0x82F0, 0xA4F2, 62032},
    {0x3042, 0x82A0, 0xA4A2, 27572},  {0xFF64, 0xA4, 0x8EA4, 3752},
    {0xFF9D, 0xDD, 0x8EDD, 3390},     {0xFF75, 0xB5, 0x8EB5, 1097},
    {0xFF71, 0xB1, 0x8EB1, 784},      {0xFF61, 0xA1, 0x8EA1, 720},
    {0xFF62, 0xA2, 0x8EA2, 276},      {0x9B31, 0x9F54, 0xDDB5, 117},
    {0x718A, 0x8C46, 0xB7A7, 100},
};

TEST(weight_tables, telling_rows_under_every_key) {
  for (const telling_row& row : telling_rows) {
    EXPECT_EQ(weight_of(sjis_weights, row.sjis), row.weight) << std::hex << row.sjis;
    EXPECT_EQ(weight_of(euc_weights, row.euc), row.weight) << std::hex << row.euc;
    EXPECT_EQ(weight_of(unicode_weights, row.code_point), row.weight)
        << std::hex << std::uint32_t{row.code_point};
    // Checks the helper against written-out codes, since the test of the whole list takes its EUC
    // keys from it.
    EXPECT_EQ(euc_code_of(row.sjis), row.euc);
  }
  // The twenty heaviest head the list in this order.
  for (std::size_t r = 0; r < 20; ++r) {
    EXPECT_EQ(frequency_weights[r].code_point, telling_rows[r].code_point) << "rank " << r + 1;
    EXPECT_EQ(frequency_weights[r].weight, telling_rows[r].weight) << "rank " << r + 1;
  }
  EXPECT_EQ(frequency_weights.back().code_point, U'熊');
}

// Works in both directions: every listed character is found under its three keys, then the nonzero
// keys of each table are counted. With the count equal to the list's length, a stray key cannot
// hide among the right ones.
TEST(weight_tables, hold_the_list_and_nothing_else) {
  for (const frequency_weight& f : frequency_weights) {
    EXPECT_EQ(weight_of(sjis_weights, f.cp932_code), f.weight) << std::hex << f.cp932_code;
    EXPECT_EQ(weight_of(euc_weights, euc_code_of(f.cp932_code)), f.weight)
        << std::hex << f.cp932_code;
    EXPECT_EQ(weight_of(unicode_weights, f.code_point), f.weight)
        << std::hex << std::uint32_t{f.code_point};
  }
  for (const weight_table* table : {&sjis_weights, &euc_weights, &unicode_weights}) {
    int entries = 0;
    // weight_of gives zero for a key without an entry, so each comparison adds one for a key that
    // has a weight. The loop covers every 16-bit key.
    for (std::uint32_t key = 0; key <= 0xFFFF; ++key) entries += weight_of(*table, key) != 0;
    EXPECT_EQ(entries, 1691);
  }
}

TEST(weight_tables, code_page_932_code_points_are_the_keys) {
  // ～ ― － ∥ ￢ ＼ under the code points code page 932 gives them, not the other JIS mappings'.
  for (const std::uint32_t listed : {0xFF5E, 0x2015, 0xFF0D, 0x2225, 0xFFE2, 0xFF3C}) {
    EXPECT_GT(weight_of(unicode_weights, listed), 0) << std::hex << listed;
  }
  for (const std::uint32_t other : {0x301C, 0x2014, 0x2212, 0x2016, 0x00AC, 0x005C}) {
    // Each of these is the counterpart of the code point at the same place in the list above, such
    // as U+301C for U+FF5E. A weight here would mean a table keyed by another mapping.
    EXPECT_EQ(weight_of(unicode_weights, other), 0) << std::hex << other;
  }
}

TEST(weight_tables, nothing_above_16_bits) {
  // 0x13000 and 0x18140 share their low 16 bits with listed keys.
  EXPECT_EQ(weight_of(unicode_weights, 0x13000), 0);
  // A lookup that dropped the high bits would read 0x18140 as 0x8140 and return 395578, the weight
  // of the ideographic space.
  EXPECT_EQ(weight_of(sjis_weights, 0x18140), 0);
  EXPECT_EQ(weight_of(euc_weights, 0xFFFFA1A1u), 0);
}

// The expected size of one table: arrays counts the first-level slots that lead to a middle array
// with entries, blocks the slots in those arrays that lead to a leaf with entries.
struct table_shape {
  const weight_table* table;
  const char* name;
  std::size_t arrays, blocks;
};

TEST(weight_tables, three_level_shape) {
  const table_shape shapes[] = {{&sjis_weights, "sjis_weights", 28, 125},
                                {&euc_weights, "euc_weights", 48, 124},
                                {&unicode_weights, "unicode_weights", 91, 484}};
  for (const table_shape& s : shapes) {
    std::size_t arrays = 0, blocks = 0;
    std::set<const weight_table::leaf*> leaves;
    std::set<weight_table::leaf> contents;
    for (const weight_table::level2* middle : s.table->level1) {
      // Slots without entries must point to the shared empty array, not to null, so that a lookup
      // can follow both levels without testing pointers.
      ASSERT_NE(middle, nullptr) << s.name;
      // Compared by address: a separate array whose slots are all empty would be counted and upset
      // the expected number.
      if (middle == &weight_table::empty_level2) continue;
      ++arrays;
      for (const weight_table::leaf* bottom : *middle) {
        ASSERT_NE(bottom, nullptr) << s.name;
        if (bottom == &weight_table::empty_leaf) continue;
        // Counts slots, not distinct leaves, so a leaf that several slots share is counted once
        // for each.
        ++blocks;
        // One set keeps addresses, the other contents. Two leaves with equal weights at different
        // addresses would add two to the first but one to the second, and the sizes compared below
        // would differ.
        leaves.insert(bottom);
        contents.insert(*bottom);
        // No slot refers to a leaf without an entry.
        EXPECT_TRUE(std::any_of(bottom->begin(), bottom->end(), [](std::int32_t w) {
          return w != 0;
        })) << s.name;
      }
    }
    EXPECT_EQ(arrays, s.arrays) << s.name;
    EXPECT_EQ(blocks, s.blocks) << s.name;
    // Blocks of identical contents share one leaf.
    EXPECT_EQ(leaves.size(), contents.size()) << s.name;
  }
}

}  // namespace
}  // namespace kelvra
