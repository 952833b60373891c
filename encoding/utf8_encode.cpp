#include "utf8_encode.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvra {

namespace {

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool is_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// The most bytes one unit becomes: three for a unit of the Basic Multilingual Plane (U+FFFD for
// a lone surrogate included); a surrogate pair becomes four for its two units.
constexpr std::size_t most_bytes_per_unit = 3;
// A three-byte character is written as four bytes at once, the fourth overwritten by what
// follows; one byte of room more keeps the last one inside the string.
constexpr std::size_t slack = 1;

// How many units the ASCII path takes at a time.
constexpr std::ptrdiff_t ascii_block = 8;

// Writes the ascii_block units at p as bytes at out if all of them are ASCII (U+0000-U+007F);
// false, writing nothing, if one is not.
inline bool narrow_ascii_block(const char16_t* p, char* out) noexcept {
#if defined(__SSE2__)
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) return false;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
  return true;
#else
  std::uint64_t words[2];
  std::memcpy(words, p, sizeof words);
  if (((words[0] | words[1]) & 0xFF80FF80FF80FF80u) != 0) return false;
  for (std::ptrdiff_t k = 0; k < ascii_block; ++k) out[k] = static_cast<char>(p[k]);
  return true;
#endif
}

// Writes the UTF-8 form of c, U+0080 or above, at out; returns the position after it.
inline char* put_multibyte(char32_t c, char* out) noexcept {
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return out + 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return out + 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return out + 4;
}

}  // namespace

void append_utf8(utf16_view text, byte_text& out) {
  // Room for the longest form at once; the bytes are written through a pointer and the
  // string is cut to what was written.
  const std::size_t start = out.size();
  out.resize(start + text.size() * most_bytes_per_unit + slack);
  char* o = out.data() + start;
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  while (p < end) {
    const char16_t u = *p;
    if (u < 0x80) {
      // A run of ASCII: a block at a time while whole blocks are ASCII, then a unit at a time.
      while (end - p >= ascii_block && narrow_ascii_block(p, o)) {
        p += ascii_block;
        o += ascii_block;
      }
      while (p < end && *p < 0x80) *o++ = static_cast<char>(*p++);
    } else if (u >= 0x800 && !is_surrogate(u)) {
      // A run of three-byte characters, most of Japanese text: each written as one 32-bit word.
      char16_t c = u;
      do {
        const std::uint32_t bytes =
            (0xE0u | (c >> 12)) | (0x80u | ((c >> 6) & 0x3Fu)) << 8 | (0x80u | (c & 0x3Fu)) << 16;
        if constexpr (std::endian::native == std::endian::little) {
          std::memcpy(o, &bytes, sizeof bytes);
        } else {
          o[0] = static_cast<char>(bytes);
          o[1] = static_cast<char>(bytes >> 8);
          o[2] = static_cast<char>(bytes >> 16);
        }
        o += 3;
        ++p;
      } while (p < end && (c = *p) >= 0x800 && !is_surrogate(c));
    } else if (is_high_surrogate(u) && end - p >= 2 && is_low_surrogate(p[1])) {
      // A surrogate pair: one supplementary code point.
      o = put_multibyte(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00), o);
      p += 2;
    } else if (is_surrogate(u)) {
      // A surrogate without its other half.
      o = put_multibyte(0xFFFD, o);
      ++p;
    } else {
      o = put_multibyte(u, o);
      ++p;
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

}  // namespace kelvra
