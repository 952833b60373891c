/*
 * Makes a name fit for one line of output: quoted_name looks for a control byte and hands the name
 * to c_quoted only when it finds one.
 */
#include "quoted_name.h"

#include <algorithm>

namespace kelvra::cli {

namespace {

bool is_control(char c) noexcept {
  // Where char is signed, a UTF-8 byte from 0x80 up is negative and would pass as below 0x20
  // without this cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::string c_quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\\' || c == '"') {
      quoted += '\\';
      quoted += c;
    } else if (is_control(c)) {
      // Three digits always, so that a digit after the escape is never taken into it.
      const auto byte = static_cast<unsigned char>(c);
      quoted += '\\';
      // Two, three and three bits, highest first: 0x1B gives 0, 3 and 3, written \033.
      quoted += static_cast<char>('0' + (byte >> 6));
      quoted += static_cast<char>('0' + ((byte >> 3) & 7));
      quoted += static_cast<char>('0' + (byte & 7));
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

std::string quoted_name(std::string_view name) {
  if (std::none_of(name.begin(), name.end(), is_control)) return std::string(name);
  return c_quoted(name);
}

}  // namespace kelvra::cli
