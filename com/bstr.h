#pragma once
// Making BSTRs from text. UTF-16 text (char16_t) and the platform's OLECHAR are the same code
// units; this is the one place the one is read as the other.
#include <oleauto.h>

#include <new>
#include <string_view>

#include "unique_handle.h"

namespace kelvra {

static_assert(sizeof(OLECHAR) == sizeof(char16_t), "OLECHAR holds UTF-16 code units");

// A NUL-terminated UTF-16 text as the platform's string type.
inline const OLECHAR* as_olestr(const char16_t* text) noexcept {
  return reinterpret_cast<const OLECHAR*>(text);
}

// A BSTR holding exactly the units of text (NULs included); throws std::bad_alloc when none can
// be made.
inline unique_bstr make_bstr(std::wstring_view text) {
  unique_bstr result(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
  if (!result) throw std::bad_alloc();
  return result;
}

inline unique_bstr make_bstr(std::u16string_view text) {
  return make_bstr(std::wstring_view(reinterpret_cast<const OLECHAR*>(text.data()), text.size()));
}

}  // namespace kelvra
