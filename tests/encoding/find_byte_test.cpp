// find_byte against the plain search, for the byte at every position of strings of every length
// across several sixty-four-byte steps, with none, with two, and among bytes that differ from it
// in one bit only.
#include "find_byte.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kelvra {
namespace {

TEST(find_byte, finds_the_first_byte_of_the_value_wherever_it_stands) {
  for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x1B}, std::uint8_t{0x80}}) {
    for (const std::uint8_t filler : {std::uint8_t{'a'}, static_cast<std::uint8_t>(value ^ 0x80),
                                      static_cast<std::uint8_t>(value ^ 0x01)}) {
      for (std::size_t length = 0; length <= 200; ++length) {
        // One byte more than the string, so that the search is seen to stop at its end.
        std::vector<std::uint8_t> none(length + 1, filler);
        none[length] = value;
        EXPECT_EQ(find_byte(none.data(), length, value), length) << length;
        for (std::size_t at = 0; at < length; ++at) {
          std::vector<std::uint8_t> bytes = none;
          bytes[at] = value;
          if (at + 17 < length) bytes[at + 17] = value;
          EXPECT_EQ(find_byte(bytes.data(), length, value), at)
              << "length " << length << ", value at " << at;
          // The search starts at its own first byte, wherever that lies in memory.
          if (at > 0) {
            EXPECT_EQ(find_byte(bytes.data() + 1, length - 1, value), at - 1);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvra
