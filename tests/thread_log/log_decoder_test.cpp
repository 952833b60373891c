// A thread log decoded as its file is read, block by block: whatever the blocks, make_index_record
// finds the encoding, content, title and refusal that read_thread_log finds in all the bytes at
// once; a file that claimed another size than it held is refused as changed while it was read.
#include "log_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "index_record.h"
#include "log_template.h"

namespace kelvra {
namespace {

using testing_support::bytes_of;

using namespace std::string_view_literals;

// A file that claims a size and hands its bytes over in blocks of one size.
class block_file final : public log_file {
 public:
  block_file(byte_view bytes, std::uint64_t claimed_size, std::size_t block)
      : bytes_(bytes), claimed_size_(claimed_size), block_(block) {}

  result_code query_attributes(file_attributes& out) override {
    out.size = claimed_size_;
    return s_ok;
  }
  file_read read_bytes(std::size_t at_most, byte_consumer& to) override {
    const byte_view bytes = bytes_.substr(0, at_most);
    for (std::size_t at = 0; at < bytes.size(); at += block_) {
      if (!to.take(bytes.substr(at, block_))) break;
    }
    return {};
  }

 private:
  byte_view bytes_;
  std::uint64_t claimed_size_;
  std::size_t block_;
};

// Posts of the body fragment until the log holds at least size bytes, after a first line with
// a title.
std::string long_log(std::size_t size, encoding_kind kind) {
  std::string log = "@<>sage<>2007/03/15<>#<>%\n";
  while (bytes_of(log, kind).size() < size) log += "@<>sage<>2007/03/15 ID:abc<>## ###<>\n";
  return bytes_of(log, kind);
}

// A Shift_JIS or EUC-JP first line, then seeded random bytes leaning towards each encoding's
// multi-byte sequences: pairs cut at any block end, unmappable and unfinished sequences,
// EUC-JP's three-byte 0x8F sequences and a lead byte as the very last byte.
std::string noisy_log(encoding_kind kind, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> any(0, 255), pick(0, 9);
  std::string bytes = bytes_of("@<>#<>%\n####", kind);
  for (int k = 0; k < 30'000; ++k) {
    const int choice = pick(random);
    if (choice < 3) {
      bytes += static_cast<char>(any(random) & 0x7F);
    } else if (choice == 3 && kind == encoding_kind::euc_jp) {
      bytes += '\x8F';
    } else {
      bytes += static_cast<char>(any(random) | 0x80);
    }
  }
  bytes += kind == encoding_kind::shift_jis ? '\x81' : '\x8F';
  return bytes;
}

std::vector<std::string> logs() {
  std::vector<std::string> all = {
      "",
      "ascii<>only<>title\nbody\n",
      bytes_of("@<>#<>%\n#\n", encoding_kind::shift_jis),
      bytes_of("@<>####\0#<>%\n#\n"sv, encoding_kind::euc_jp),
      bytes_of("@<>#<>%", encoding_kind::shift_jis),
  };
  for (const encoding_kind kind : {encoding_kind::shift_jis, encoding_kind::euc_jp}) {
    all.push_back(long_log(20'000, kind));
    // The first line cut by the sample's end: 819 names of 10 bytes each.
    all.push_back(bytes_of(std::string(819, '@') + "<>%\n#\n", kind));
    for (unsigned seed = 1; seed <= 3; ++seed) all.push_back(noisy_log(kind, seed));
  }
  return all;
}

TEST(log_decoder, finds_what_the_whole_read_finds_whatever_the_blocks) {
  const std::size_t blocks[] = {1, 2, 3, 7, 4096, 8191, 8192, 8193, 16384, 1 << 20};
  int index = 0;
  for (const std::string& bytes : logs()) {
    SCOPED_TRACE("log " + std::to_string(index++) + ", " + std::to_string(bytes.size()) + " bytes");
    const thread_log whole = read_thread_log(bytes);
    for (const std::size_t block : blocks) {
      // The size the file claims is where room is made first: smaller makes the text grow, and
      // then the length read contradicts the claim.
      for (const std::uint64_t claimed : {std::uint64_t{bytes.size()}, std::uint64_t{1}}) {
        SCOPED_TRACE("blocks of " + std::to_string(block) + ", claimed size " +
                     std::to_string(claimed));
        block_file file(bytes, claimed, block);
        utf16_text_memory text;
        const index_record record = make_index_record(file, text);
        ASSERT_FALSE(record.too_large);
        EXPECT_EQ(record.changed_while_read(), claimed != bytes.size());
        if (record.changed_while_read()) continue;
        EXPECT_EQ(record.log.kind, whole.kind);
        EXPECT_EQ(record.log.refusal, whole.refusal);
        EXPECT_EQ(record.content, whole.content());
        EXPECT_EQ(record.title, whole.title());
        // Nothing is kept beyond the content.
        EXPECT_EQ(text.text, whole.content());
      }
    }
  }
}

}  // namespace
}  // namespace kelvra
