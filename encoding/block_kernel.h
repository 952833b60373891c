#pragma once
// The vector path of the decoding kernel: 32 bytes at a time with AVX2. A block's bytes are
// classed with vector compares, its lead bytes found from their bit mask, the keys of all its
// pairs computed in vector lanes and their units loaded in two batches (gathers) from the pair
// rows, and the block's units written with the trail bytes' lanes squeezed out. A block with
// anything else in it (a byte 0x80-0xFF that neither leads nor trails a pair, a pair the table
// does not map, a byte that cannot trail) is left to one step of the scalar kernel, which
// decides what every byte is; so is the end of the input.
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "decode_kernel.h"
#include "decode_path.h"
#include "pair_rows.h"

#if KELVRA_BLOCK_KERNEL
#include <immintrin.h>
#endif

namespace kelvra {

// The bytes low-high, both included.
struct byte_range {
  std::uint8_t low;
  std::uint8_t high;
};

// How many runs of consecutive members a 256-entry byte class has.
constexpr std::size_t range_count(const std::array<std::uint8_t, 256>& members) noexcept {
  std::size_t count = 0;
  for (std::size_t b = 0; b < 256; ++b) count += members[b] && (b == 0 || !members[b - 1]);
  return count;
}

// The runs of a byte class, in byte order: Count is range_count of it.
template <std::size_t Count>
constexpr std::array<byte_range, Count> ranges_of(
    const std::array<std::uint8_t, 256>& members) noexcept {
  std::array<byte_range, Count> ranges{};
  std::size_t k = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    if (!members[b]) continue;
    if (b == 0 || !members[b - 1]) ranges[k].low = static_cast<std::uint8_t>(b);
    if (b == 255 || !members[b + 1]) ranges[k++].high = static_cast<std::uint8_t>(b);
  }
  return ranges;
}

// The lead bytes among the bytes of a block that may lead a pair (bit i of candidates for byte
// i, a sequence beginning at byte 0): a candidate leads unless the byte before it is a lead,
// whose trail it then is. In a run of consecutive candidates every other one leads, from the
// run's first on; the sum below carries through the runs that begin on an odd bit and so marks
// which runs have their leads on odd bits. Needs candidates below bit 62.
constexpr std::uint64_t pair_leads(std::uint64_t candidates) noexcept {
  constexpr std::uint64_t even_bits = 0x5555555555555555u;
  const std::uint64_t follows_candidate = candidates << 1;
  const std::uint64_t odd_starts = candidates & ~even_bits & ~follows_candidate;
  const std::uint64_t runs_from_even = odd_starts + candidates;
  const std::uint64_t trails = (even_bits ^ (runs_from_even << 1)) & follows_candidate;
  return candidates & ~trails;
}

// The bytes a block step takes, less the lead byte at its end whose trail is the next one.
inline constexpr std::size_t block_bytes = 32;

#if KELVRA_BLOCK_KERNEL

#define KELVRA_VECTOR_TARGET __attribute__((target("avx2,bmi,popcnt")))

namespace block_kernel {

// For each mask of 8 lanes, the shuffle that moves the 16-bit lanes whose bits are set to the
// front, in order.
struct lane_squeezes {
  alignas(16) std::uint8_t shuffle[256][16];
};

constexpr lane_squeezes make_lane_squeezes() noexcept {
  lane_squeezes s{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned to = 0;
    for (unsigned lane = 0; lane < 8; ++lane) {
      if (!(mask >> lane & 1)) continue;
      s.shuffle[mask][to++] = static_cast<std::uint8_t>(2 * lane);
      s.shuffle[mask][to++] = static_cast<std::uint8_t>(2 * lane + 1);
    }
    // The lanes past the kept ones are zero.
    while (to < 16) s.shuffle[mask][to++] = 0x80;
  }
  return s;
}

inline constexpr lane_squeezes squeezes = make_lane_squeezes();

// 0xFF in each byte lane of v that holds low-high. v - low, moved by 0x80, is below
// high - low + 1 as a signed byte exactly where v is in the range.
KELVRA_VECTOR_TARGET inline __m256i in_range(__m256i v, std::uint8_t low,
                                             std::uint8_t high) noexcept {
  const __m256i moved = _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - low)));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(high - low - 127)), moved);
}

// The runs of Sequence's lead bytes.
template <class Sequence>
inline constexpr auto lead_ranges =
    ranges_of<range_count(Sequence::lead_bytes)>(Sequence::lead_bytes);

// 0xFF in each byte lane of v that holds one of Sequence's lead bytes: one compare per run,
// each written out, with its bounds as constants.
template <class Sequence, std::size_t... run>
KELVRA_VECTOR_TARGET inline __m256i in_lead_ranges(__m256i v,
                                                   std::index_sequence<run...>) noexcept {
  return (_mm256_setzero_si256() | ... |
          in_range(v, lead_ranges<Sequence>[run].low, lead_ranges<Sequence>[run].high));
}

// 0xFF in byte lane i where bit i of bits is set.
KELVRA_VECTOR_TARGET inline __m256i lanes_of_bits(std::uint32_t bits) noexcept {
  // Byte lane i takes byte i / 8 of bits, then tests its bit i % 8.
  const __m256i spread =
      _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)),
                          _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                           2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201u));
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
}

// A 16-bit lane mask from the byte lane mask of the 16 bytes in half.
KELVRA_VECTOR_TARGET inline __m256i widen_mask(__m128i half) noexcept {
  return _mm256_cvtepi8_epi16(half);
}

// Writes the eight units of chunk whose bits of keep are set at out, in order; returns the
// position after them. Writes 8 units at out whatever keep is.
KELVRA_VECTOR_TARGET inline char16_t* put_kept(__m128i chunk, unsigned keep,
                                               char16_t* out) noexcept {
  const __m128i shuffle =
      _mm_load_si128(reinterpret_cast<const __m128i*>(squeezes.shuffle[keep & 0xFF]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(chunk, shuffle));
  return out + _mm_popcnt_u32(keep & 0xFF);
}

// The pair rows' numbers in vector lanes, made once per call of the window.
struct row_constants {
  KELVRA_VECTOR_TARGET explicit row_constants(const pair_rows& rows) noexcept
      : first_lead(_mm256_set1_epi16(rows.first_lead)),
        before_gap(_mm256_set1_epi16(static_cast<short>(rows.gap_lead - 1))),
        gap(_mm256_set1_epi16(rows.gap)),
        column_base(_mm256_set1_epi16(rows.column_base)),
        width(_mm256_set1_epi16(static_cast<short>(rows.width))),
        past_rows(_mm256_set1_epi16(static_cast<short>(rows.size()))),
        units(reinterpret_cast<const int*>(rows.units)) {}

  __m256i first_lead, before_gap, gap, column_base, width, past_rows;
  const int* units;
};

// Decodes the block of block_bytes bytes at p, and the trail byte after it when its last byte
// leads a pair, and advances p by block_bytes and out past the units; false, changing nothing,
// where the block holds something else than ASCII and mapped pairs. carry is 1 where the byte at
// p is the trail of a pair the block before decoded, and is set for the next block. p moves by
// the same whatever the bytes are, so that the next block's loads need not wait for this one's
// lead bytes. Reads block_bytes + 1 bytes at p and writes up to block_bytes units at out.
template <class Sequence>
KELVRA_VECTOR_TARGET inline bool decode_block(const std::uint8_t*& p, char16_t*& out,
                                              std::uint32_t& carry,
                                              const row_constants& rows) noexcept {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
  const __m256i units_low = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes));
  const __m256i units_high = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1));
  if ((high | carry) == 0) {
    // All ASCII.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), units_low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), units_high);
    p += block_bytes;
    out += block_bytes;
    return true;
  }
  const __m256i may_lead = in_lead_ranges<Sequence>(
      bytes, std::make_index_sequence<std::tuple_size_v<decltype(lead_ranges<Sequence>)>>());
  // A trail carried in leads nothing.
  const auto candidates = static_cast<std::uint32_t>(_mm256_movemask_epi8(may_lead)) & ~carry;
  const std::uint64_t leads = pair_leads(candidates);
  const auto trails = static_cast<std::uint32_t>(leads << 1) | carry;
  // A byte 0x80-0xFF that neither leads nor trails a pair is a sequence of its own.
  if ((high & ~candidates & ~trails) != 0) return false;

  // Byte pair k, bytes 2k and 2k + 1, holds at most one lead byte: the pair of lane k is
  // bytes 2k, 2k + 1 where byte 2k leads, else bytes 2k + 1, 2k + 2.
  const __m256i lead_lanes = lanes_of_bits(static_cast<std::uint32_t>(leads));
  const __m256i even_leads = _mm256_srai_epi16(_mm256_slli_epi16(lead_lanes, 8), 8);
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  const __m256i pairs = _mm256_blendv_epi8(next, bytes, even_leads);
  const __m256i lead = _mm256_and_si256(pairs, _mm256_set1_epi16(0xFF));
  const __m256i trail = _mm256_srli_epi16(pairs, 8);
  // row * width + column; a key past the rows, or a lane without a pair (whose bytes may make
  // any key), is sent to the empty entry after them.
  const __m256i row =
      _mm256_sub_epi16(_mm256_sub_epi16(lead, rows.first_lead),
                       _mm256_and_si256(_mm256_cmpgt_epi16(lead, rows.before_gap), rows.gap));
  const __m256i column = _mm256_subs_epu16(trail, rows.column_base);
  const __m256i no_pair = _mm256_cmpeq_epi16(lead_lanes, _mm256_setzero_si256());
  const __m256i key = _mm256_min_epu16(
      _mm256_or_si256(_mm256_add_epi16(_mm256_mullo_epi16(row, rows.width), column), no_pair),
      rows.past_rows);
  // The entries are 16 bits; each load takes 32 and keeps the low half.
  const __m256i low_16 = _mm256_set1_epi32(0xFFFF);
  const __m256i found_low = _mm256_and_si256(
      _mm256_i32gather_epi32(rows.units, _mm256_cvtepu16_epi32(_mm256_castsi256_si128(key)), 2),
      low_16);
  const __m256i found_high =
      _mm256_and_si256(_mm256_i32gather_epi32(
                           rows.units, _mm256_cvtepu16_epi32(_mm256_extracti128_si256(key, 1)), 2),
                       low_16);
  // Packed, the lanes come in the quarters pairs 0-3, 8-11, 4-7, 12-15; each unpacked twice
  // stands at both bytes of its byte pair, bytes 0-15 and 16-31.
  const __m256i found = _mm256_packus_epi32(found_low, found_high);
  const __m256i at_bytes_low = _mm256_unpacklo_epi16(found, found);
  const __m256i at_bytes_high = _mm256_unpackhi_epi16(found, found);
  // A pair the table does not map, or whose second byte cannot trail, is the scalar kernel's:
  // where a lane with a pair found 0 (the lanes without one, in the packed order).
  if (!_mm256_testc_si256(_mm256_permute4x64_epi64(no_pair, 0xD8),
                          _mm256_cmpeq_epi16(found, _mm256_setzero_si256()))) {
    return false;
  }
  // A lead byte's lane takes its pair's unit, every other lane its byte.
  const __m256i decoded_low =
      _mm256_blendv_epi8(units_low, at_bytes_low, widen_mask(_mm256_castsi256_si128(lead_lanes)));
  const __m256i decoded_high = _mm256_blendv_epi8(
      units_high, at_bytes_high, widen_mask(_mm256_extracti128_si256(lead_lanes, 1)));

  // Every byte but the trail bytes gives its unit.
  const std::uint32_t keep = ~trails;
  out = put_kept(_mm256_castsi256_si128(decoded_low), keep, out);
  out = put_kept(_mm256_extracti128_si256(decoded_low, 1), keep >> 8, out);
  out = put_kept(_mm256_castsi256_si128(decoded_high), keep >> 16, out);
  out = put_kept(_mm256_extracti128_si256(decoded_high, 1), keep >> 24, out);
  p += block_bytes;
  carry = static_cast<std::uint32_t>(leads >> (block_bytes - 1));
  return true;
}

}  // namespace block_kernel

// decode_segment out of line, for the vector path's loop, which needs it seldom: inlined there it
// would keep the loop's positions in memory and its registers busy.
template <class Sequence>
struct segment_result {
  const std::uint8_t* p;
  char16_t* out;
};

template <class Sequence>
[[gnu::noinline]] segment_result<Sequence> decode_segment_apart(const std::uint8_t* p,
                                                                const std::uint8_t* end,
                                                                char16_t* out) noexcept {
  decode_segment<Sequence>(p, end, out);
  return {p, out};
}

// decode_window on the vector path: blocks while far from the end of the input, and where a
// block is not the vector path's, one segment of the scalar kernel; the scalar window then
// takes the end of the input.
template <class Sequence>
KELVRA_VECTOR_TARGET void decode_window_in_blocks(const std::uint8_t*& p_ref,
                                                  const std::uint8_t* end, char16_t*& out_ref,
                                                  char16_t* const full, bool& incomplete) noexcept {
  // Both steps read at most segment_bytes bytes and, after them, a sequence of `longest` bytes;
  // both give at least one unit for every `longest` bytes they take, and write at most
  // segment_units units.
  static_assert(block_bytes + 1 <= segment_bytes && block_bytes <= segment_units);
  constexpr std::ptrdiff_t lookahead = segment_bytes;
  constexpr std::ptrdiff_t longest = Sequence::longest_sequence;
  const block_kernel::row_constants rows(Sequence::pair_units);
  const std::uint8_t* p = p_ref;
  char16_t* out = out_ref;
  // 1 while the byte at p is a trail already decoded.
  std::uint32_t carry = 0;
  for (;;) {
    const std::ptrdiff_t far_steps = (end - p - lookahead) / longest;
    if (far_steps <= 0 || out >= full) break;
    char16_t* const limit = out + std::min<std::ptrdiff_t>(full - out, far_steps);
    while (out < limit) {
      if (!block_kernel::decode_block<Sequence>(p, out, carry, rows)) {
        p += carry;
        carry = 0;
        const segment_result<Sequence> after = decode_segment_apart<Sequence>(p, end, out);
        p = after.p;
        out = after.out;
      }
    }
  }
  p_ref = p + carry;
  out_ref = out;
  decode_window<Sequence>(p_ref, end, out_ref, full, incomplete);
}

#endif  // KELVRA_BLOCK_KERNEL

// decode_window on path: the vector path where this build has it (the caller asks for it only
// where the processor runs it), else the scalar one.
template <class Sequence>
inline void decode_window_on(decode_path path, const std::uint8_t*& p, const std::uint8_t* end,
                             char16_t*& out, char16_t* const full, bool& incomplete) noexcept {
#if KELVRA_BLOCK_KERNEL
  if (path == decode_path::vector) {
    decode_window_in_blocks<Sequence>(p, end, out, full, incomplete);
    return;
  }
#endif
  static_cast<void>(path);
  decode_window<Sequence>(p, end, out, full, incomplete);
}

}  // namespace kelvra
