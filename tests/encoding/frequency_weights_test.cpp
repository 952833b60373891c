// The list of weighted characters: order, fixed rows, bands, sum and distribution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>

#include "frequency_weights.h"
#include "utf8_encode.h"

namespace kelvra {
namespace {

// Takes the first n entries as the heaviest, which holds only while the list never rises in
// weight, as another test here checks. n must not exceed the list's length, because the index is
// not checked.
std::int64_t sum_of_heaviest(std::size_t n) {
  std::int64_t sum = 0;
  for (std::size_t r = 0; r < n; ++r) sum += frequency_weights[r].weight;
  return sum;
}

TEST(frequency_weights, follows_the_order_file) {
  // The order file lists every character after the ideographic space, fifty to a line.
  std::ifstream file(KELVRA_ORDER_FILE, std::ios::binary);
  // Stops the test at once; with an unopened file, expected would stay empty and the failure would
  // look like a wrong order.
  ASSERT_TRUE(file) << "tools/frequency_order.txt";
  std::string expected, line;
  while (std::getline(file, line)) {
    // Lines are joined without their line ends, so where the file breaks them does not matter.
    if (!line.empty() && line[0] != '#') expected += line;
  }
  std::u16string listed;
  // Starts at the second entry because the file leaves out the ideographic space, which is checked
  // by itself below.
  for (std::size_t r = 1; r < frequency_weights.size(); ++r)
    listed += static_cast<char16_t>(frequency_weights[r].code_point);
  EXPECT_EQ(frequency_weights[0].code_point, U'\u3000');
  EXPECT_EQ(to_utf8(listed), expected);
}

TEST(frequency_weights, never_rise_and_equal_weights_follow_code_points) {
  for (std::size_t r = 1; r < frequency_weights.size(); ++r) {
    const frequency_weight& before = frequency_weights[r - 1];
    const frequency_weight& here = frequency_weights[r];
    ASSERT_LE(here.weight, before.weight) << "rank " << r + 1;
    if (here.weight == before.weight) {
      // The strict comparison also rules out the same code point twice among equal weights.
      ASSERT_GT(here.code_point, before.code_point) << "rank " << r + 1;
    }
  }
}

TEST(frequency_weights, sum_and_distribution) {
  EXPECT_EQ(sum_of_heaviest(frequency_weight_count), 6146799);
  std::map<std::int32_t, int> sharing;
  for (const frequency_weight& f : frequency_weights) ++sharing[f.weight];
  EXPECT_EQ(sharing.size(), 1148u);
  EXPECT_EQ(std::max_element(sharing.begin(), sharing.end(),
                             [](auto& a, auto& b) { return a.second < b.second; })
                ->second,
            9);
  // operator[] adds a zero entry for a missing weight, so this lookup must come after the count of
  // distinct weights.
  EXPECT_EQ(sharing[395578], 1);
  // Shares of the heaviest 20, 100 and 500, in tenths of a percent.
  for (const auto& [n, tenths] : {std::pair{20, 327}, {100, 658}, {500, 910}}) {
    // Adding half the divisor rounds to nearest. The heaviest 20 sum to 2008445, which is 326.7
    // tenths: plain division would give 326, this gives 327. The product for 100 entries exceeds
    // 32 bits, hence the 64-bit sum.
    EXPECT_EQ((sum_of_heaviest(n) * 1000 + 6146799 / 2) / 6146799, tenths) << "heaviest " << n;
  }
}

TEST(frequency_weights, bands_of_rank) {
  struct band {
    std::size_t first, last;
    std::int32_t heaviest, lightest;
  };
  // Ranks count from one. Weight 1439 both ends one band and starts the next, so a band's limits
  // need not differ from its neighbour's.
  const band bands[] = {{1, 20, 395578, 62032},  {21, 50, 60414, 26879}, {51, 100, 26775, 10892},
                        {101, 200, 10858, 5222}, {201, 500, 5209, 1439}, {501, 1000, 1439, 415},
                        {1001, 1691, 414, 100}};
  for (const band& b : bands) {
    EXPECT_EQ(frequency_weights[b.first - 1].weight, b.heaviest) << "rank " << b.first;
    EXPECT_EQ(frequency_weights[b.last - 1].weight, b.lightest) << "rank " << b.last;
  }
}

TEST(frequency_weights, only_jis_x_0208_and_half_width_katakana) {
  for (const frequency_weight& f : frequency_weights) {
    const unsigned lead = f.cp932_code >> 8;
    if (lead == 0) {
      EXPECT_TRUE(f.cp932_code >= 0xA1 && f.cp932_code <= 0xDF) << std::hex << f.cp932_code;
      // Single bytes map by a fixed offset: 0xB1 is 0x10 above 0xA1 and so gives U+FF71.
      EXPECT_EQ(f.code_point, 0xFF61 + (f.cp932_code - 0xA1u));
    } else {
      // Not NEC row 13 (lead 0x87), nor the IBM extensions (0xED, 0xEE, 0xFA-0xFC).
      EXPECT_TRUE((lead >= 0x81 && lead <= 0x86) || (lead >= 0x88 && lead <= 0x9F) ||
                  (lead >= 0xE0 && lead <= 0xEA))
          << std::hex << f.cp932_code;
    }
  }
}

}  // namespace
}  // namespace kelvra
