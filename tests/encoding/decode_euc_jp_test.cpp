// decode_euc_jp: the cases that tell, every single byte, every pair and every SS3 sequence
// against the reference decoder, random input, and characters at chunk boundaries.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "decode_euc_jp.h"
#include "hex_bytes.h"
#include "reference_decoders.h"
#include "segment_placements.h"

namespace kelvra {
namespace {

using testing::bytes_from_hex;
using testing::decode_case;
using testing::units;

class decode_euc_jp_case : public ::testing::TestWithParam<decode_case> {};

TEST_P(decode_euc_jp_case, decodes) {
  EXPECT_EQ(decode_euc_jp(bytes_from_hex(GetParam().input)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    edge_cases, decode_euc_jp_case,
    ::testing::Values(
        decode_case{"", u""}, decode_case{"41 5C 7E 0D 0A", units({0x41, 0x5C, 0x7E, 0x0D, 0x0A})},
        decode_case{"41 00 42", units({0x41, 0x00, 0x42})}, decode_case{"A4 A2", u"\u3042"},
        decode_case{"C6 FC CB DC", u"\u65E5\u672C"}, decode_case{"A1 A1", u"\u3000"},
        // SS2 half-width katakana.
        decode_case{"8E B1", u"\uFF71"}, decode_case{"8E E0", u"?"}, decode_case{"8E 20", u"? "},
        // SS3 and JIS X 0212: the two bytes after it are consumed whatever they are.
        decode_case{"8F A2 B7", u"~"}, decode_case{"8F B0 A1", u"\u4E02"},
        decode_case{"8F 41 42", u"?"}, decode_case{"8F 0A 0A 41", u"?A"},
        // Code page 932's values by row and cell.
        decode_case{"A1 C1", u"\uFF5E"}, decode_case{"A1 C0", u"\uFF3C"},
        decode_case{"A2 CC", u"\uFFE2"}, decode_case{"AD A1", u"\u2460"},
        decode_case{"F9 A1", u"\u7E8A"}, decode_case{"FC FE", u"\uFF02"},
        // Repeats of JIS X 0208 characters have no code of their own.
        decode_case{"AD F0", u"?"}, decode_case{"FC FB", u"?"},
        // Lead bytes without a row, and trail bytes outside 0xA1-0xFE.
        decode_case{"90 A1", u"?"}, decode_case{"A4 41", u"?"}, decode_case{"A4 A0", u"?"},
        decode_case{"A4 20", u"? "}, decode_case{"A4 7F", u"?\u007F"},
        decode_case{"A4 FF", u"?\u00FF"},
        // Bytes that open no sequence stand for themselves.
        decode_case{"80", u"\u0080"}, decode_case{"8D", u"\u008D"}, decode_case{"A0", u"\u00A0"},
        decode_case{"FF", u"\u00FF"},
        // An unfinished last character: one "?" per byte.
        decode_case{"41 A4", u"A?"}, decode_case{"8F", u"?"}, decode_case{"41 8F A2", u"A??"},
        decode_case{"8F 8F A1 A1", u"??"}));

// Each sequence at every place a segment of the kernel can take it ("\xA4\xA2" is a hiragana).
testing::segment_placements placements() {
  return {"\xA4\xA2", decode_euc_jp, testing::reference_decode_euc};
}

TEST(decode_euc_jp, every_single_byte_and_every_pair_decodes_as_the_reference) {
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

TEST(decode_euc_jp, every_ss3_sequence_decodes_as_the_reference) {
  testing::segment_placements everywhere = placements();
  for (int second = 0; second < 256; ++second) {
    for (int third = 0; third < 256; ++third) {
      const std::string triple = {'\x8F', static_cast<char>(second), static_cast<char>(third)};
      ASSERT_EQ(decode_euc_jp(triple).size(), 1u) << "8F " << second << " " << third;
      ASSERT_TRUE(everywhere.decodes_as_reference(triple)) << "8F " << second << " " << third;
    }
  }
}

// Random text from the pieces that matter: ASCII runs, lead bytes with any byte after them,
// SS2 and SS3 sequences, and any byte at all.
std::string random_euc(std::mt19937& random, std::size_t size) {
  std::uniform_int_distribution<int> any(0, 255), kind(0, 9), ascii(0x20, 0x7E), run(1, 40);
  std::uniform_int_distribution<int> jis(0xA1, 0xFE);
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
        out += static_cast<char>(jis(random));
        out += static_cast<char>(kind(random) == 0 ? any(random) : jis(random));
        break;
      case 5:
        out += "\x8E";
        out += static_cast<char>(kind(random) == 0 ? any(random) : jis(random));
        break;
      case 6:
        out += "\x8F";
        out += static_cast<char>(kind(random) == 0 ? any(random) : jis(random));
        out += static_cast<char>(jis(random));
        break;
      default:
        out += static_cast<char>(any(random));
        break;
    }
  }
  return out;
}

TEST(decode_euc_jp, random_text_decodes_as_the_reference) {
  std::mt19937 random(20932);
  for (std::size_t size : {1u, 2u, 3u, 17u, 999u, 1000u, 1001u, 4096u, 100000u}) {
    for (int round = 0; round < 20; ++round) {
      const std::string input = random_euc(random, size);
      ASSERT_EQ(decode_euc_jp(input), testing::reference_decode_euc(input)) << "size " << size;
    }
  }
}

TEST(decode_euc_jp, sequences_at_chunk_boundaries_are_decoded_whole) {
  for (std::size_t before : {998u, 999u, 1000u, 1001u}) {
    EXPECT_EQ(decode_euc_jp(std::string(before, 'A') + "\x8F\xB0\xA1"),
              std::u16string(before, u'A') + u"\u4E02");
    EXPECT_EQ(decode_euc_jp(std::string(before, 'A') + "\xA4\xA2"),
              std::u16string(before, u'A') + u"\u3042");
  }
  EXPECT_EQ(decode_euc_jp(std::string(1000, 'A') + "\x8F\xB0"), std::u16string(1000, u'A') + u"??");
}

}  // namespace
}  // namespace kelvra
