#include "json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kelvra {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at the start of text, or 0 if there is none:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence_at(std::string_view text) noexcept {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const auto continues = [&](std::size_t k) { return k < text.size() && (byte(k) & 0xC0) == 0x80; };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continues(1) || !continues(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
    if (lead == 0xED && byte(1) > 0x9F) return 0;  // a surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continues(1) || !continues(2) || !continues(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;  // overlong
    if (lead == 0xF4 && byte(1) > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

// What a byte that is not part of a well-formed sequence becomes.
enum class stray_byte { replaced, escaped_as_surrogate };

void append_json_text(std::string_view text, stray_byte stray, std::string& out) {
  out += '"';
  while (!text.empty()) {
    const char c = text.front();
    const std::size_t length = utf8_sequence_at(text);
    if (length == 0) {
      if (stray == stray_byte::replaced) {
        out += replacement_character;
      } else {
        // The lone surrogate U+DC80 + byte, which no well-formed UTF-8 holds: the byte can be
        // had back from it.
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\uDC%02X", static_cast<unsigned char>(c));
        out += escape;
      }
      text.remove_prefix(1);
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      out += escape;
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  out += '"';
}

}  // namespace

void append_json_string(std::string_view text, std::string& out) {
  append_json_text(text, stray_byte::replaced, out);
}

void append_json_file_name(std::string_view name, std::string& out) {
  append_json_text(name, stray_byte::escaped_as_surrogate, out);
}

void append_json_number(double value, std::string& out) {
  // JSON has no form for NaN or the infinities.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void append_json_number(std::uint64_t value, std::string& out) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace kelvra
