#pragma once
// Writing test inputs as hex bytes ("82 A0") and results as lists of UTF-16 units.
#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>

namespace kelvra::testing {

inline std::string bytes_from_hex(const std::string& hex) {
  std::string out;
  std::istringstream in(hex);
  std::string byte;
  while (in >> byte) out += static_cast<char>(std::strtoul(byte.c_str(), nullptr, 16));
  return out;
}

inline std::u16string units(std::initializer_list<char16_t> list) { return std::u16string(list); }

// One row of a decoder's table of cases: the input as hex bytes and the text it decodes to.
struct decode_case {
  const char* input;
  std::u16string expected;

  friend void PrintTo(const decode_case& c, std::ostream* os) { *os << '"' << c.input << '"'; }
};

}  // namespace kelvra::testing
