#pragma once
// The decoding kernel both engines run: bytes 0x00-0x7F, pairs of a lead byte and a trail byte,
// and, from each engine, its other sequences. Units are gathered in a fixed buffer local to one
// call and appended to the output 1,000 at a time, so the output grows by one append per chunk.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decode_table.h"
#include "replacement_text.h"
#include "text.h"

namespace kelvra {

struct chunk_buffer {
  static constexpr std::size_t capacity = 1024;
  // A chunk is appended once it holds this many units; the 24 units of room above it take one
  // emission of up to 24 units.
  static constexpr std::size_t flush_threshold = 1000;

  std::array<char16_t, capacity> units;
};

// Writes replacement_text at out; returns the position after it.
inline char16_t* put_replacement(char16_t* out) noexcept {
  for (const char16_t unit : replacement_text) *out++ = unit;
  return out;
}

// How many bytes the ASCII fast path reads at a time, and units it writes: with SSE2 a block
// holds most runs of ASCII between Japanese characters whole, so that one block is usually the
// whole run.
#if defined(__SSE2__)
inline constexpr std::size_t ascii_block = 32;
#else
inline constexpr std::size_t ascii_block = 8;
#endif

// Writes the ascii_block bytes at p as as many units at out and returns how many of them, from
// the first on, are ASCII (0x00-0x7F): those units are the decoded text, the others are
// overwritten later.
inline std::size_t widen_leading_ascii(const std::uint8_t* p, char16_t* out) noexcept {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(front, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(front, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpacklo_epi8(back, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 24), _mm_unpackhi_epi8(back, zero));
  // One bit per byte at or above 0x80, and a stop bit after the last byte.
  const std::uint64_t front_high = static_cast<std::uint32_t>(_mm_movemask_epi8(front));
  const std::uint64_t back_high = static_cast<std::uint32_t>(_mm_movemask_epi8(back));
  const std::uint64_t high_bits = front_high | back_high << 16 | std::uint64_t{1} << ascii_block;
  return static_cast<std::size_t>(std::countr_zero(high_bits));
#else
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  for (std::size_t k = 0; k < ascii_block; ++k) out[k] = p[k];
  // With no high bit set the count of zeros is 64, eight bytes.
  const std::uint64_t high_bits = word & 0x8080808080808080u;
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(high_bits)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(high_bits)) / 8;
  }
#endif
}

// Decodes the pair at p, a lead byte and the byte after it, as Sequence's pair table maps it,
// and advances p and out past it.
template <class Sequence>
inline void decode_pair(const std::uint8_t*& p, char16_t*& out) noexcept {
  const std::uint8_t trail = p[1];
  if (const std::uint32_t unit = Sequence::pair_table.lookup(p[0], trail); unit != 0) {
    *out++ = static_cast<char16_t>(unit);
    p += 2;
  } else {
    // An unmappable pair is consumed whole; a byte that cannot trail is not consumed and starts
    // the next sequence.
    out = put_replacement(out);
    p += Sequence::trail_bytes[trail] ? 2 : 1;
  }
}

// The unit of the pair at p when the table maps it and its first byte is 0x80-0xFF, else 0.
// Above 0x7F the pair tables hold entries only for a lead byte and a valid trail byte, so a
// unit found here is what decode_pair would decode the pair to.
template <class Sequence>
inline std::uint32_t mapped_pair(const std::uint8_t* p) noexcept {
  const std::uint8_t lead = p[0];
  if (lead < 0x80) return 0;
  return Sequence::pair_table.lookup(lead, p[1]);
}

// Decodes the run of pairs at p that the table maps (mapped_pair), two a step, while out is
// below limit; the run may end one unit past limit.
template <class Sequence>
inline void decode_mapped_run(const std::uint8_t*& p, char16_t*& out, const char16_t* limit) noexcept {
  do {
    const std::uint32_t first = mapped_pair<Sequence>(p);
    if (first == 0) return;
    out[0] = static_cast<char16_t>(first);
    const std::uint32_t second = mapped_pair<Sequence>(p + 2);
    if (second == 0) {
      p += 2;
      out += 1;
      return;
    }
    out[1] = static_cast<char16_t>(second);
    p += 4;
    out += 2;
  } while (out < limit);
}

// Decodes input from its front, appending to output, until the input is used up or a sequence
// is not complete before its end; returns the number of bytes consumed.
//
// Sequence describes the encoding: lead_bytes and trail_bytes (256-entry byte classes), the
// pair_table of lead * 256 + trail, the longest_sequence in bytes, and decode_other<near_end>(p,
// end, out) for a byte 0x80-0xFF that is not a lead byte. decode_other is called with p < end:
// it decodes the sequence at p, writes its units at out and advances both, or returns false,
// changing nothing, when the sequence is not complete before end. With near_end false at least
// ascii_block bytes follow p, so it need not check for the end.
template <class Sequence>
std::size_t decode_in_chunks(byte_view input, utf16_text& output) {
  constexpr std::ptrdiff_t lookahead = ascii_block;
  constexpr std::ptrdiff_t longest = Sequence::longest_sequence;
  static_assert(longest <= lookahead);

  const auto* const begin = reinterpret_cast<const std::uint8_t*>(input.data());
  const std::uint8_t* p = begin;
  const std::uint8_t* const end = begin + input.size();
  // Every sequence gives one unit for at least one byte: room for all of them at once keeps
  // the output from being copied as it grows.
  if (output.capacity() - output.size() < input.size()) {
    output.reserve(std::max(output.size() + input.size(), 2 * output.capacity()));
  }
  chunk_buffer chunk;
  bool incomplete = false;
  while (p < end && !incomplete) {
    char16_t* out = chunk.units.data();
    char16_t* const full = out + chunk_buffer::flush_threshold;
    // Far from the end of the input. A sequence is at most `longest` bytes and gives at least
    // one unit, so below limit every step may read ascii_block bytes at p.
    for (;;) {
      const std::ptrdiff_t far_steps = (end - p - lookahead) / longest;
      if (far_steps <= 0 || out >= full) break;
      char16_t* const limit = out + std::min<std::ptrdiff_t>(full - out, far_steps);
      // Below ascii_limit a whole block of ASCII also fits below full.
      char16_t* const ascii_limit = std::min(limit, full - (ascii_block - 1));
      while (out < limit) {
        if (out < ascii_limit) {
          // A run of ASCII, a block at a time; none when the byte at p is above 0x7F. The
          // step after a run of pairs starts here without asking what comes next.
          std::size_t ascii;
          do {
            ascii = widen_leading_ascii(p, out);
            p += ascii;
            out += ascii;
          } while (ascii == ascii_block && out < ascii_limit);
          if (out >= limit) break;
        }
        const std::uint8_t b = p[0];
        if (b < 0x80) {
          // ASCII where a block may not fit below full: one byte.
          *out++ = b;
          ++p;
        } else if (Sequence::lead_bytes[b]) {
          // A run of pairs, the common case of Japanese text; a pair the table does not map
          // ends it, and decode_pair takes it.
          const std::uint8_t* const run = p;
          decode_mapped_run<Sequence>(p, out, limit);
          if (p == run) decode_pair<Sequence>(p, out);
        } else {
          Sequence::template decode_other<false>(p, end, out);
        }
      }
    }
    // The last bytes of the input, one sequence at a time.
    while (out < full && p < end) {
      const std::uint8_t b = p[0];
      if (b < 0x80) {
        *out++ = b;
        ++p;
      } else if (Sequence::lead_bytes[b]) {
        // A lead byte with nothing after it yet: it stays pending.
        if (end - p < 2) {
          incomplete = true;
          break;
        }
        decode_pair<Sequence>(p, out);
      } else if (!Sequence::template decode_other<true>(p, end, out)) {
        incomplete = true;
        break;
      }
    }
    output.append(chunk.units.data(), out - chunk.units.data());
  }
  return static_cast<std::size_t>(p - begin);
}

}  // namespace kelvra
