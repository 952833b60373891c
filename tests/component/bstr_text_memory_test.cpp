// bstr_text_memory: the room it makes keeps what was written when it grows, and the BSTR it
// ends with holds exactly the text's units.
#include "bstr_text_memory.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvra {
namespace {

std::u16string units_of(BSTR text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

TEST(bstr_text_memory, keeps_what_was_written_as_it_grows_and_ends_as_the_text) {
  const struct {
    const char* what;
    std::size_t first_room;
    std::size_t length;
  } cases[] = {
      {"the text fills the room", 5, 5},
      {"shorter than the room", 1000, 5},
      {"grown past the first room", 3, 300'000},
      {"no text", 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string expected;
    for (std::size_t k = 0; k < c.length; ++k) expected += static_cast<char16_t>(u'A' + k % 26);
    bstr_text_memory memory;
    char16_t* room = memory.make_room(0, c.first_room);
    // Written in two halves, the room made again for the second as a decoder does.
    const std::size_t half = std::min(c.length / 2, c.first_room);
    expected.copy(room, half);
    room = memory.make_room(half, c.length);
    expected.copy(room + half, c.length - half, half);
    const char16_t* text = memory.set_length(c.length);
    ASSERT_NE(memory.get(), nullptr);
    EXPECT_EQ(text, reinterpret_cast<const char16_t*>(memory.get()));
    EXPECT_EQ(units_of(memory.get()), expected);
    EXPECT_EQ(memory.get()[c.length], L'\0');
    const unique_bstr taken(memory.release());
    EXPECT_EQ(memory.get(), nullptr);
    EXPECT_EQ(units_of(taken.get()), expected);
  }
}

TEST(bstr_text_memory, without_room_has_no_text) {
  bstr_text_memory memory;
  EXPECT_EQ(memory.set_length(0), nullptr);
  EXPECT_EQ(memory.get(), nullptr);
}

}  // namespace
}  // namespace kelvra
