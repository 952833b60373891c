// read_log_bounded, the one bound every reader of a log goes through: how much a source is asked
// for, where "too large" starts, and that no byte past the limit reaches the reader.
#include "bounded_log_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvra {
namespace {

// A source of `size` bytes 'a', handed over in blocks of `block` bytes; remembers what it was
// asked for and returns `result`.
struct fake_source {
  std::uint64_t size;
  std::size_t block;
  int result = 7;
  std::size_t asked = 0;

  int operator()(std::size_t at_most, byte_consumer& to) {
    asked = at_most;
    const std::string bytes(block, 'a');
    for (std::uint64_t at = 0; at < size && at < at_most;) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>({block, size - at, at_most - at}));
      if (!to.take(byte_view(bytes.data(), n))) break;
      at += n;
    }
    return result;
  }
};

struct bounded_case {
  const char* name;
  std::uint64_t size;
  std::size_t block;
  bool too_large;
  std::uint64_t kept;  // the bytes the reader is handed
};

TEST(bounded_log_read, stops_one_byte_past_the_limit_and_hands_on_nothing_beyond_it) {
  constexpr std::uint64_t limit = max_dat_file_size;
  const bounded_case cases[] = {
      {"empty", 0, 4096, false, 0},
      {"exactly the limit", limit, 4096, false, limit},
      {"exactly the limit in one block", limit, static_cast<std::size_t>(limit), false, limit},
      {"one byte over", limit + 1, 4096, true, limit},
      {"one byte over, the last block of one byte", limit + 1, 1, true, limit},
      {"far over, in one block of the whole bound", 10 * limit, static_cast<std::size_t>(limit + 1),
       true, 0},
      {"far over", 10 * limit, 65536, true, limit},
  };
  for (const bounded_case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_source source{c.size, c.block};
    byte_text kept;
    collected_bytes collected(kept);
    const auto read = read_log_bounded(source, collected);
    EXPECT_EQ(source.asked, limit + 1);
    EXPECT_EQ(read.source, 7);  // what the source returned, passed through
    EXPECT_EQ(read.too_large(), c.too_large);
    EXPECT_EQ(read.bytes_read, std::min<std::uint64_t>(c.size, limit + 1));
    EXPECT_EQ(kept.size(), c.kept);
  }
}

}  // namespace
}  // namespace kelvra
