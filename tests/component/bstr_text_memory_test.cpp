// bstr_text_memory: the room it makes keeps what was written when it grows, the BSTR it ends
// with holds exactly the text's units and reads as one (its length, a copy of it), and the
// memory of one log is the next one's.
#include "bstr_text_memory.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <cstdint>
#include <string>

#include "unique_handle.h"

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
    EXPECT_EQ(SysStringByteLen(memory.get()), c.length * sizeof(char16_t));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory.get()) % sizeof(void*), 0u);
    // What a host that keeps the value does with it.
    VARIANT given;
    VariantInit(&given);
    given.vt = VT_BSTR;
    given.bstrVal = memory.get();
    unique_variant copy;
    ASSERT_EQ(VariantCopy(copy.get(), &given), S_OK);
    EXPECT_EQ(units_of(copy->bstrVal), expected);
  }
}

TEST(bstr_text_memory, decodes_the_next_log_into_the_memory_of_the_last) {
  const char16_t* first = nullptr;
  {
    bstr_text_memory memory;
    first = memory.make_room(0, 40'000);
    memory.set_length(10);
  }
  bstr_text_memory next;
  EXPECT_EQ(next.make_room(0, 30'000), first);
  // A log longer than any memory kept gets memory of its own, and keeps what was written.
  char16_t* room = next.make_room(0, 30'000);
  room[0] = u'a';
  room = next.make_room(1, 5'000'000);
  EXPECT_EQ(room[0], u'a');
  next.set_length(1);
  EXPECT_EQ(units_of(next.get()), u"a");
}

TEST(bstr_text_memory, without_room_has_no_text) {
  bstr_text_memory memory;
  EXPECT_EQ(memory.set_length(0), nullptr);
  EXPECT_EQ(memory.get(), nullptr);
}

}  // namespace
}  // namespace kelvra
