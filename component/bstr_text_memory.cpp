#include "bstr_text_memory.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace kelvra {

namespace {

// The most units a BSTR can hold.
constexpr std::size_t largest_bstr = 0x7FFFFFFE;

}  // namespace

bstr_text_memory::~bstr_text_memory() {
  unit_buffer_pool::of_module().give_back(std::move(buffer_));
}

char16_t* bstr_text_memory::make_room(std::size_t kept, std::size_t units) {
  if (units > largest_bstr) throw std::bad_alloc();
  length_set_ = false;
  // The prefix before the text and a U+0000 after it.
  unit_buffer_pool::of_module().make_room(buffer_, prefix_units, kept, prefix_units + units + 1);
  return text();
}

const char16_t* bstr_text_memory::set_length(std::size_t units) {
  if (!buffer_.units) return nullptr;
  const auto bytes = static_cast<std::uint32_t>(units * sizeof(char16_t));
  std::memcpy(reinterpret_cast<char*>(text()) - sizeof bytes, &bytes, sizeof bytes);
  text()[units] = u'\0';
  length_set_ = true;
  return text();
}

BSTR bstr_text_memory::get() const noexcept {
  return length_set_ ? reinterpret_cast<BSTR>(text()) : nullptr;
}

}  // namespace kelvra
