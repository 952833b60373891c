#include "detect_encoding.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "byte_classes.h"
#include "euc_scorer.h"
#include "find_byte.h"
#include "sjis_scorer.h"
#include "utf8_scorer.h"

namespace kelvra {

namespace {

using namespace std::string_view_literals;

// The scoring window holds at most this many bytes.
constexpr std::size_t window_size = 256;

constexpr std::uint8_t nul = 0x00, shift_in = 0x0F, escape = 0x1B, line_feed = 0x0A,
                       carriage_return = 0x0D;

// The sample: the first bytes of the input, the only ones the detector reads.
struct sample_view {
  const std::uint8_t* bytes;
  std::size_t size;

  std::uint8_t operator[](std::size_t k) const noexcept { return bytes[k]; }

  // The offset of the first byte b at or after from; size when there is none.
  std::size_t find(std::uint8_t b, std::size_t from = 0) const noexcept {
    if (from >= size) return size;
    return from + find_byte(bytes + from, size - from, b);
  }

  bool contains(std::uint8_t b) const noexcept { return find(b) != size; }

  bool has_at(std::size_t k, std::string_view text) const noexcept {
    return k <= size && text.size() <= size - k &&
           std::memcmp(bytes + k, text.data(), text.size()) == 0;
  }

  // The offset of the first occurrence of text; size when there is none.
  std::size_t find(std::string_view text) const noexcept {
    const std::string_view all(reinterpret_cast<const char*>(bytes), size);
    const std::size_t at = all.find(text);
    return at == std::string_view::npos ? size : at;
  }
};

// Step 2: a byte-order mark at offset 0; the 4-byte marks are tested before the shorter ones
// they begin with.
bool starts_with_mark(const sample_view& sample, encoding_kind& kind) noexcept {
  struct mark {
    std::string_view bytes;
    encoding_kind kind;
  };
  static constexpr mark marks[] = {
      {"\x00\x00\xFE\xFF"sv, encoding_kind::utf_32be},
      {"\xFF\xFE\x00\x00"sv, encoding_kind::utf_32le},
      {"\xEF\xBB\xBF"sv, encoding_kind::utf_8},
      {"\xFE\xFF"sv, encoding_kind::utf_16be},
      {"\xFF\xFE"sv, encoding_kind::utf_16le},
  };
  for (const mark& m : marks) {
    if (sample.has_at(0, m.bytes)) {
      kind = m.kind;
      return true;
    }
  }
  return false;
}

// Step 3: the offset of the first pair of NUL bytes; size when there is none.
std::size_t first_nul_pair(const sample_view& sample) noexcept {
  for (std::size_t k = sample.find(nul); k + 1 < sample.size; k = sample.find(nul, k + 1)) {
    if (sample[k + 1] == nul) return k;
  }
  return sample.size;
}

// Step 4: a designation of JIS X 0208-1983, JIS X 0201 katakana or JIS X 0212 anywhere in the
// sample. One pass over the ESC bytes tests all three at each.
bool has_jis_designation(const sample_view& sample) noexcept {
  for (std::size_t k = sample.find(escape); k < sample.size; k = sample.find(escape, k + 1)) {
    if (sample.has_at(k, "\x1B$B"sv) || sample.has_at(k, "\x1B(I"sv) ||
        sample.has_at(k, "\x1B$(D"sv))
      return true;
  }
  return false;
}

// Step 5: the offset of the first byte of window_start_bytes; size when there is none. Eight
// bytes at a time are tested for a high bit, a NUL, an SI or an ESC; only a word that holds one
// is looked at byte by byte.
std::size_t first_window_start(const sample_view& sample) noexcept {
  constexpr std::uint64_t ones = 0x0101010101010101, high_bits = 0x8080808080808080;
  // Nonzero exactly when some byte of x is 0.
  const auto has_zero_byte = [](std::uint64_t x) { return (x - ones) & ~x & high_bits; };
  std::size_t k = 0;
  for (; k + 8 <= sample.size; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, sample.bytes + k, sizeof word);
    if ((word & high_bits) | has_zero_byte(word) | has_zero_byte(word ^ (ones * shift_in)) |
        has_zero_byte(word ^ (ones * escape))) {
      break;
    }
  }
  for (; k < sample.size; ++k) {
    if (window_start_bytes[sample[k]]) return k;
  }
  return sample.size;
}

// The tie-break charset names: the smallest first offset among names; size when none occurs.
std::size_t first_of(const sample_view& sample,
                     std::initializer_list<std::string_view> names) noexcept {
  std::size_t first = sample.size;
  for (const std::string_view name : names) first = std::min(first, sample.find(name));
  return first;
}

// Step 10: three exactly equal scores. The line breaks decide, then the charset names.
encoding_kind break_tie(const sample_view& sample) noexcept {
  const std::size_t first_lf = sample.find(line_feed);
  if (first_lf != sample.size) {
    // CR LF or LF CR anywhere: every such pair has an LF with a CR beside it.
    for (std::size_t k = first_lf; k < sample.size; k = sample.find(line_feed, k + 1)) {
      if ((k > 0 && sample[k - 1] == carriage_return) ||
          (k + 1 < sample.size && sample[k + 1] == carriage_return)) {
        return encoding_kind::shift_jis;
      }
    }
    return encoding_kind::euc_jp;
  }
  if (sample.contains(carriage_return)) return encoding_kind::shift_jis;

  const std::size_t none = sample.size;
  const std::size_t u = sample.find("UTF-8"sv);
  const std::size_t j = first_of(
      sample, {"Shift_JIS"sv, "shift_jis"sv, "sjis"sv, "Shift-JIS"sv, "shift-jis"sv, "SJIS"sv});
  const std::size_t c = first_of(sample, {"EUC"sv, "euc"sv});
  // Absent names are at offset size, beyond every present one, so plain comparisons serve.
  if (u != none && u < j && u < c) return encoding_kind::utf_8;
  if (j != none && j < c) return encoding_kind::shift_jis;
  if (c != none) return encoding_kind::euc_jp;
  return encoding_kind::shift_jis;
}

}  // namespace

encoding_kind detect_encoding(byte_view input, std::uint32_t sample_limit) noexcept {
  const sample_view sample{reinterpret_cast<const std::uint8_t*>(input.data()),
                           std::min<std::size_t>(input.size(), sample_limit)};
  if (sample.size == 0) return encoding_kind::none;

  encoding_kind marked{};
  if (starts_with_mark(sample, marked)) return marked;

  // Only the first NUL pair counts: at 4m it is UTF-32 big-endian, at 4m + 2 little-endian, at
  // an odd offset it says nothing.
  const std::size_t pair = first_nul_pair(sample);
  if (pair != sample.size && pair % 4 == 0) return encoding_kind::utf_32be;
  if (pair != sample.size && pair % 4 == 2) return encoding_kind::utf_32le;

  if (has_jis_designation(sample)) return encoding_kind::iso_2022_jp;

  const std::size_t first = first_window_start(sample);
  if (first == sample.size) return encoding_kind::ascii;
  const std::size_t start = first & ~std::size_t{3};
  const std::size_t end = std::min(start + window_size, sample.size);

  sjis_scorer sjis;
  euc_scorer euc;
  utf8_scorer utf8;
  std::uint32_t high_bytes = 0, even_nuls = 0, odd_nuls = 0;
  for (std::size_t k = start; k < end; ++k) {
    const std::uint8_t b = sample[k];
    sjis.feed(b);
    euc.feed(b);
    utf8.feed(b);
    if (b >= 0x80) {
      ++high_bytes;
    } else if (b == nul) {
      ++(k % 2 == 0 ? even_nuls : odd_nuls);
    }
  }

  // One NUL in the window is enough for UTF-16; its parity gives the byte order.
  if (even_nuls + odd_nuls > 0)
    return even_nuls >= odd_nuls ? encoding_kind::utf_16be : encoding_kind::utf_16le;
  // The window was placed by an SI or an ESC and holds 7-bit bytes only.
  if (high_bytes == 0)
    return sample.contains(shift_in) ? encoding_kind::iso_2022_jp : encoding_kind::ascii;

  const std::int32_t s = net_score(sjis), e = net_score(euc), u = net_score(utf8);
  if (s == e && e == u) return break_tie(sample);
  // Of equal scores EUC-JP wins over Shift_JIS, and either over UTF-8.
  if (e < s) return u > s ? encoding_kind::utf_8 : encoding_kind::shift_jis;
  return u > e ? encoding_kind::utf_8 : encoding_kind::euc_jp;
}

}  // namespace kelvra
