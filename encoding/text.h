#pragma once
// The two kinds of text the core works on.
#include <string>
#include <string_view>

namespace kelvra {

// A string of 8-bit bytes, NUL bytes included: a file's contents.
using byte_text = std::string;
using byte_view = std::string_view;

// A string of UTF-16 code units: decoded text.
using utf16_text = std::u16string;
using utf16_view = std::u16string_view;

}  // namespace kelvra
