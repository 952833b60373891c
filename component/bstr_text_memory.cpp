#include "bstr_text_memory.h"

#include <cstring>
#include <new>
#include <utility>

namespace kelvra {

namespace {

// The most units a BSTR can hold.
constexpr std::size_t largest_bstr = 0x7FFFFFFE;

// A BSTR of units units that nothing has written yet. Reallocating with no source leaves the
// string uninitialized, where some platforms' SysAllocStringLen(nullptr, n) zeroes the whole
// room first, touching memory the text may never need.
unique_bstr unwritten_bstr(std::size_t units) {
  if (units > largest_bstr) throw std::bad_alloc();
  unique_bstr text(SysAllocStringLen(nullptr, 0));
  if (!text) throw std::bad_alloc();
  BSTR grown = text.release();
  const bool made = SysReAllocStringLen(&grown, nullptr, static_cast<UINT>(units)) != FALSE;
  // On failure the old string is still there.
  text.reset(grown);
  if (!made) throw std::bad_alloc();
  return text;
}

}  // namespace

char16_t* bstr_text_memory::make_room(std::size_t kept, std::size_t units) {
  if (!text_ || SysStringLen(text_.get()) < units) {
    unique_bstr grown = unwritten_bstr(units);
    if (kept > 0) std::memcpy(grown.get(), text_.get(), kept * sizeof(char16_t));
    text_ = std::move(grown);
  }
  return reinterpret_cast<char16_t*>(text_.get());
}

const char16_t* bstr_text_memory::set_length(std::size_t units) {
  if (!text_) return nullptr;
  if (SysStringLen(text_.get()) != units) {
    // A shorter string from the string's own first units (usually without moving it).
    BSTR cut = text_.release();
    const bool made = SysReAllocStringLen(&cut, cut, static_cast<UINT>(units)) != FALSE;
    text_.reset(cut);
    if (!made) throw std::bad_alloc();
  }
  return reinterpret_cast<const char16_t*>(text_.get());
}

}  // namespace kelvra
