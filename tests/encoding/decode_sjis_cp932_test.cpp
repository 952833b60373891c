// decode_sjis_cp932: the cases that tell, every single byte and every pair of bytes against
// the reference decoder, random input, and double-byte characters at chunk boundaries.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "decode_sjis_cp932.h"
#include "hex_bytes.h"
#include "reference_decoders.h"
#include "segment_placements.h"

namespace kelvra {
namespace {

using testing::bytes_from_hex;
using testing::decode_case;
using testing::units;

class decode_sjis_cp932_case : public ::testing::TestWithParam<decode_case> {};

TEST_P(decode_sjis_cp932_case, decodes) {
  EXPECT_EQ(decode_sjis_cp932(bytes_from_hex(GetParam().input)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    edge_cases, decode_sjis_cp932_case,
    ::testing::Values(
        decode_case{"", u""},
        // ASCII, yen sign and overline bytes and line ends pass through; so does NUL.
        decode_case{"41 5C 7E 0D 0A", units({0x41, 0x5C, 0x7E, 0x0D, 0x0A})},
        decode_case{"41 00 42", units({0x41, 0x00, 0x42})}, decode_case{"82 A0", u"\u3042"},
        decode_case{"93 FA 96 7B", u"\u65E5\u672C"}, decode_case{"81 40", u"\u3000"},
        decode_case{"B1 DF", u"\uFF71\uFF9F"},
        // Bytes that are neither lead bytes nor katakana stand for themselves.
        decode_case{"80", u"\u0080"}, decode_case{"A0", u"\u00A0"}, decode_case{"FD", u"\u00FD"},
        decode_case{"FE", u"\u00FE"}, decode_case{"FF", u"\u00FF"},
        // A byte that cannot trail: only the lead byte is consumed.
        decode_case{"81 20", u"? "}, decode_case{"81 7F", u"?\u007F"},
        decode_case{"81 FD", u"?\u00FD"}, decode_case{"81 0A", u"?\n"},
        // A lead byte is a valid trail byte.
        decode_case{"81 81 40", u"\uFF1D\u0040"},
        // Unmappable pairs are consumed whole: the user-defined area, empty rows, empty cells.
        decode_case{"F0 40 41", u"?A"}, decode_case{"F9 FC", u"?"}, decode_case{"85 40", u"?"},
        decode_case{"82 40", u"?"}, decode_case{"FC 4B", u"\u9ED1"}, decode_case{"FC 4C", u"?"},
        // Code page 932's values, also for characters it carries more than once.
        decode_case{"81 CA EE F9 FA 54", u"\uFFE2\uFFE2\uFFE2"}, decode_case{"81 60", u"\uFF5E"},
        decode_case{"81 5F", u"\uFF3C"},
        // An unfinished last character.
        decode_case{"41 82", u"A?"}, decode_case{"82", u"?"}));

// Each sequence at every place a segment of the kernel can take it ("\x82\xA0" is a hiragana).
testing::segment_placements placements() {
  return {"\x82\xA0", decode_sjis_cp932, testing::reference_decode_sjis};
}

TEST(decode_sjis_cp932, every_single_byte_and_every_pair_decodes_as_the_reference) {
  testing::segment_placements everywhere = placements();
  for (int first = 0; first < 256; ++first) {
    ASSERT_TRUE(everywhere.decodes_as_reference(std::string(1, static_cast<char>(first)))) << first;
    for (int second = 0; second < 256; ++second) {
      ASSERT_TRUE(
          everywhere.decodes_as_reference({static_cast<char>(first), static_cast<char>(second)}))
          << first << " " << second;
    }
  }
}

// Random text from the pieces that matter: ASCII runs, lead bytes with any byte after them,
// katakana, and any byte at all.
std::string random_sjis(std::mt19937& random, std::size_t size) {
  std::uniform_int_distribution<int> any(0, 255), kind(0, 9), ascii(0x20, 0x7E), run(1, 40);
  std::uniform_int_distribution<int> lead(0, 59), trail(0x40, 0xFC);
  std::string out;
  while (out.size() < size) {
    switch (kind(random)) {
      case 0:
      case 1:
        for (int k = run(random); k > 0; --k) out += static_cast<char>(ascii(random));
        break;
      case 2:
      case 3:
      case 4:
      case 5: {
        const int l = lead(random);
        out += static_cast<char>(l < 31 ? 0x81 + l : 0xE0 + l - 31);
        out += static_cast<char>(kind(random) == 0 ? any(random) : trail(random));
        break;
      }
      case 6:
        out += static_cast<char>(0xA1 + any(random) % 63);
        break;
      default:
        out += static_cast<char>(any(random));
        break;
    }
  }
  return out;
}

TEST(decode_sjis_cp932, random_text_decodes_as_the_reference) {
  std::mt19937 random(932);
  for (std::size_t size : {1u, 2u, 3u, 17u, 999u, 1000u, 1001u, 4096u, 100000u}) {
    for (int round = 0; round < 20; ++round) {
      const std::string input = random_sjis(random, size);
      ASSERT_EQ(decode_sjis_cp932(input), testing::reference_decode_sjis(input)) << "size " << size;
    }
  }
}

TEST(decode_sjis_cp932, double_byte_characters_at_chunk_boundaries_are_decoded_whole) {
  for (std::size_t before : {998u, 999u, 1000u, 1001u, 1999u, 2000u}) {
    const std::u16string decoded = decode_sjis_cp932(std::string(before, 'A') + "\x82\xA0");
    EXPECT_EQ(decoded, std::u16string(before, u'A') + u"\u3042") << before;
  }
  EXPECT_EQ(decode_sjis_cp932(std::string(2500, 'A')), std::u16string(2500, u'A'));
  EXPECT_EQ(decode_sjis_cp932(std::string(1000, 'A') + "\x82"), std::u16string(1000, u'A') + u"?");
}

}  // namespace
}  // namespace kelvra
