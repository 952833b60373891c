// block_decoder: a text handed over in blocks of any size, cut at every offset, gives the
// whole-string decoder's text, written into the caller's memory within the room it asks for
// or into the decoder's own buffer; finish replaces what is left and starts a new stream.
#include "block_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "decode_euc_jp.h"
#include "decode_kernel.h"
#include "decode_sjis_cp932.h"
#include "euc_to_unicode_engine.h"
#include "hex_bytes.h"
#include "sjis_cp932_to_unicode_engine.h"

namespace kelvra {
namespace {

using testing::bytes_from_hex;

struct block_encoding {
  const char* name;
  block_decoder (*make)();
  utf16_text (*decode)(byte_view);
  // One of every kind of sequence, unmappable and unfinished ones among them.
  const char* sample;

  friend void PrintTo(const block_encoding& e, std::ostream* os) { *os << e.name; }
};

const block_encoding block_encodings[] = {
    {"sjis", block_decoder::running<sjis_cp932_to_unicode_engine>, decode_sjis_cp932,
     "41 82 A0 B1 81 20 F0 40 85 40 80 A0 FD 81 81 40 93 FA 96 7B 00 0A FC 4C 82"},
    {"euc", block_decoder::running<euc_to_unicode_engine>, decode_euc_jp,
     "41 A4 A2 8E B1 8E 20 8F A2 B7 8F 41 42 A4 41 A4 20 80 8D A0 FF 8F 8F A1 A1 C6 FC 00 8F A2"},
};

// The sample, runs of ASCII and of pairs longer than a segment, and single bytes, mixed by a
// seeded random choice so that the kernel's segments and its last bytes' loop both meet every
// kind of sequence; it ends in an unfinished one.
std::string mixed_text(const block_encoding& e) {
  const std::string sample = bytes_from_hex(e.sample);
  const std::string pair = sample.substr(1, 2);
  std::mt19937 random(4321);
  std::uniform_int_distribution<int> any(0, 255);
  std::string text;
  while (text.size() < 600) {
    switch (any(random) % 4) {
      case 0:
        text += std::string(segment_ascii + 3, 'a');
        break;
      case 1:
        for (std::size_t k = 0; k < segment_pairs + 1; ++k) text += pair;
        break;
      case 2:
        text += static_cast<char>(any(random));
        break;
      default:
        text += sample;
        break;
    }
  }
  return text + sample;
}

class block_decoding : public ::testing::TestWithParam<block_encoding> {};

TEST_P(block_decoding, gives_the_whole_string_text_for_every_block_size_and_offset) {
  const std::string text = mixed_text(GetParam());
  const utf16_text whole = GetParam().decode(text);
  // Blocks shorter, as long as and longer than what is joined to a kept sequence, than a
  // segment and than the text.
  const std::size_t block_sizes[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 47, 48, 49, 64, 250, 4096};
  constexpr char16_t guard = u'\xABCD';
  block_decoder into_memory = GetParam().make();
  block_decoder into_buffer = GetParam().make();
  for (const std::size_t block : block_sizes) {
    // A first block of every length below block moves every boundary across every byte.
    for (std::size_t first = 0; first < block; ++first) {
      utf16_text from_memory, from_buffer;
      std::vector<char16_t> room;
      // Each block into memory of exactly the room it asks for, guarded past it; the decoders
      // are used on from one stream to the next, as finish starts a new one.
      const auto add = [&](byte_view bytes, bool last) {
        room.assign(into_memory.room_for(bytes.size()) + 8, guard);
        const std::size_t units =
            last ? into_memory.finish(room.data()) : into_memory.decode(bytes, room.data());
        from_buffer += last ? into_buffer.finish() : into_buffer.decode(bytes);
        for (std::size_t k = room.size() - 8; k < room.size(); ++k) ASSERT_EQ(room[k], guard);
        from_memory.append(room.data(), units);
      };
      const byte_view bytes(text);
      add(bytes.substr(0, first), false);
      for (std::size_t at = std::min(first, bytes.size()); at < bytes.size(); at += block) {
        add(bytes.substr(at, block), false);
        if (HasFatalFailure()) return;
      }
      add({}, true);
      ASSERT_EQ(from_memory, whole) << "blocks of " << block << " after " << first;
      ASSERT_EQ(from_buffer, whole) << "blocks of " << block << " after " << first;
    }
  }
}

// Sequences cut between blocks, one byte per block and with empty blocks between: what is
// kept waits, and finish gives one "?" per byte still kept.
TEST(block_decoder, keeps_an_unfinished_sequence_across_short_and_empty_blocks) {
  const struct {
    const char* what;
    block_decoder (*make)();
    std::vector<const char*> blocks;  // hex bytes
    std::u16string text;
  } cases[] = {
      {"a pair cut after its lead byte",
       block_decoder::running<sjis_cp932_to_unicode_engine>,
       {"41 82", "", "A0"},
       u"A\u3042"},
      {"a lead byte before a byte that cannot trail",
       block_decoder::running<sjis_cp932_to_unicode_engine>,
       {"82", "20"},
       u"? "},
      {"a lead byte at the end",
       block_decoder::running<sjis_cp932_to_unicode_engine>,
       {"41", "82", ""},
       u"A?"},
      {"SS3 a byte at a time",
       block_decoder::running<euc_to_unicode_engine>,
       {"8F", "", "B0", "A1"},
       u"\u4E02"},
      {"SS3 and one byte at the end",
       block_decoder::running<euc_to_unicode_engine>,
       {"8F", "B0"},
       u"??"},
      {"SS3 cut, then a long block",
       block_decoder::running<euc_to_unicode_engine>,
       {"8F B0", "A1 41 42 43 44 45 46 47 48 49 4A"},
       u"\u4E02ABCDEFGHIJ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    block_decoder decoder = c.make();
    utf16_text text;
    for (const char* block : c.blocks) text += decoder.decode(bytes_from_hex(block));
    text += decoder.finish();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(decoder.room_for(0), 0u) << "finish starts a new stream";
  }
}

INSTANTIATE_TEST_SUITE_P(encodings, block_decoding, ::testing::ValuesIn(block_encodings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvra
