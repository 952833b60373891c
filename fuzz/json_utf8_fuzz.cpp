// kelvra's output writers on arbitrary values: append_json_string on the input's bytes,
// append_utf8 on its 16-bit units (little-endian pairs; unpaired surrogates included) and the
// two together as kelvra index uses them, append_json_number on its first 8 bytes as a double
// and as an unsigned 64-bit integer. Every result is checked by the strict JSON reader and
// UTF-8 decoder below, written apart from the writers: always a valid JSON document, always
// well-formed UTF-8, and read back it gives what was written (each unpaired surrogate and each
// byte outside a well-formed UTF-8 sequence as U+FFFD; a number as the same value).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "json_text.h"
#include "utf8_encode.h"

namespace {

using kelvra::fuzzing::require;

constexpr char32_t replacement = 0xFFFD;

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The code point of the well-formed UTF-8 sequence at the start of text, and its length; no
// overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<std::pair<char32_t, std::size_t>> utf8_code_point(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(0);
  std::size_t length = 0;
  char32_t c = 0;
  if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, 1};
  if (lead >> 5 == 0x6)
    length = 2, c = lead & 0x1F;
  else if (lead >> 4 == 0xE)
    length = 3, c = lead & 0x0F;
  else if (lead >> 3 == 0x1E)
    length = 4, c = lead & 0x07;
  else
    return std::nullopt;
  if (text.size() < length) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    if (byte(k) >> 6 != 0x2) return std::nullopt;
    c = c << 6 | (byte(k) & 0x3F);
  }
  constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < smallest[length] || c > 0x10FFFF || is_surrogate(c)) return std::nullopt;
  return std::pair<char32_t, std::size_t>{c, length};
}

// The code points of text, or nothing when it is not well-formed UTF-8.
std::optional<std::u32string> decode_utf8(std::string_view text) {
  std::u32string out;
  while (!text.empty()) {
    const auto step = utf8_code_point(text);
    if (!step) return std::nullopt;
    out += step->first;
    text.remove_prefix(step->second);
  }
  return out;
}

// A strict reader of one JSON document (RFC 8259): no extensions, raw text in strings must be
// well-formed UTF-8 without control characters, and a \u escape of a surrogate must be one half
// of a pair. The value of the last string read is kept.
class json_reader {
 public:
  explicit json_reader(std::string_view text) : text_(text) {}

  bool document() {
    space();
    if (!value()) return false;
    space();
    return at_ == text_.size();
  }

  const std::u32string& last_string() const { return string_; }

 private:
  bool value() {
    if (at_ == text_.size()) return false;
    switch (text_[at_]) {
      case '{':
        return object();
      case '[':
        return array();
      case '"':
        return string();
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }

  bool object() {
    ++at_;
    space();
    if (take('}')) return true;
    do {
      space();
      if (at_ == text_.size() || text_[at_] != '"' || !string()) return false;
      space();
      if (!take(':')) return false;
      space();
      if (!value()) return false;
      space();
    } while (take(','));
    return take('}');
  }

  bool array() {
    ++at_;
    space();
    if (take(']')) return true;
    do {
      space();
      if (!value()) return false;
      space();
    } while (take(','));
    return take(']');
  }

  bool string() {
    ++at_;
    string_.clear();
    while (at_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!escape()) return false;
        continue;
      }
      const auto step = utf8_code_point(text_.substr(at_));
      if (!step) return false;
      string_ += step->first;
      at_ += step->second;
    }
    return false;
  }

  bool escape() {
    ++at_;
    if (at_ == text_.size()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"':
        string_ += U'"';
        return true;
      case '\\':
        string_ += U'\\';
        return true;
      case '/':
        string_ += U'/';
        return true;
      case 'b':
        string_ += U'\b';
        return true;
      case 'f':
        string_ += U'\f';
        return true;
      case 'n':
        string_ += U'\n';
        return true;
      case 'r':
        string_ += U'\r';
        return true;
      case 't':
        string_ += U'\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    const auto high = hex4();
    if (!high) return false;
    if (!is_surrogate(*high)) {
      string_ += *high;
      return true;
    }
    // A high surrogate escape must be followed by the escape of a low one.
    if (*high > 0xDBFF || !take('\\') || !take('u')) return false;
    const auto low = hex4();
    if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
    string_ += 0x10000 + ((*high - 0xD800) << 10) + (*low - 0xDC00);
    return true;
  }

  std::optional<char32_t> hex4() {
    if (text_.size() - at_ < 4) return std::nullopt;
    char32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text_[at_++];
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return std::nullopt;
      v = v << 4 | static_cast<char32_t>(digit);
    }
    return v;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool number() {
    take('-');
    if (take('0')) {
    } else if (!digits()) {
      return false;
    }
    if (take('.') && !digits()) return false;
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return true;
  }

  bool digits() {
    const std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ != from;
  }

  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool take(char c) {
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  void space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::u32string string_;
};

// The value of a JSON document that is one string; requires it to be one.
std::u32string json_string_value(const std::string& json) {
  json_reader reader(json);
  require(!json.empty() && json.front() == '"' && reader.document(),
          "the JSON string is a valid document");
  return reader.last_string();
}

// What append_json_string promises to write for bytes: each well-formed sequence as itself, each
// other byte as U+FFFD.
std::u32string expected_from_bytes(std::string_view bytes) {
  std::u32string out;
  while (!bytes.empty()) {
    const auto step = utf8_code_point(bytes);
    out += step ? step->first : replacement;
    bytes.remove_prefix(step ? step->second : 1);
  }
  return out;
}

// What append_utf8 promises to write for units: pairs as one code point, unpaired surrogates
// as U+FFFD.
std::u32string expected_from_units(std::u16string_view units) {
  std::u32string out;
  for (std::size_t k = 0; k < units.size(); ++k) {
    const char32_t u = units[k];
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units.size() && units[k + 1] >= 0xDC00 &&
        units[k + 1] <= 0xDFFF) {
      out += 0x10000 + ((u - 0xD800) << 10) + (char32_t(units[k + 1]) - 0xDC00);
      ++k;
    } else {
      out += is_surrogate(u) ? replacement : u;
    }
  }
  return out;
}

void check_json_string(std::string_view bytes) {
  std::string json = "[";
  kelvra::append_json_string(bytes, json);
  require(json.front() == '[', "append_json_string appends");
  json.erase(0, 1);
  require(json_string_value(json) == expected_from_bytes(bytes),
          "the JSON string reads back as written");
}

void check_utf8(std::u16string_view units) {
  const std::string utf8 = kelvra::to_utf8(units);
  const auto decoded = decode_utf8(utf8);
  require(decoded.has_value(), "append_utf8 writes well-formed UTF-8");
  require(*decoded == expected_from_units(units), "the UTF-8 reads back as written");
  std::string json;
  kelvra::append_json_string(utf8, json);
  require(json_string_value(json) == *decoded,
          "UTF-8 text passes through the JSON string unchanged");
}

void check_numbers(const std::uint8_t* bytes) {
  double real;
  std::uint64_t whole;
  std::memcpy(&real, bytes, sizeof real);
  std::memcpy(&whole, bytes, sizeof whole);

  std::string json;
  kelvra::append_json_number(real, json);
  require(json_reader(json).document(), "append_json_number(double) writes a valid JSON document");
  if (std::isfinite(real)) {
    const double back = std::strtod(json.c_str(), nullptr);
    require(std::memcmp(&back, &real, sizeof real) == 0, "a double reads back as the same value");
  }

  json.clear();
  kelvra::append_json_number(whole, json);
  require(json_reader(json).document(), "append_json_number(uint64) writes a valid JSON document");
  require(std::strtoull(json.c_str(), nullptr, 10) == whole,
          "an integer reads back as the same value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_json_string(bytes);

  std::u16string units(size / 2, u'\0');
  for (std::size_t k = 0; k < units.size(); ++k)
    units[k] = static_cast<char16_t>(data[2 * k] | data[2 * k + 1] << 8);
  check_utf8(units);

  if (size >= 8) check_numbers(data);
  return 0;
}
