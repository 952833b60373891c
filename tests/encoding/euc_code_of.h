#pragma once
// The EUC-JP code of a character from its code page 932 code, by the row/cell arithmetic of
// JIS X 0208: a test's own conversion, independent of the generated tables.
#include <cstdint>

namespace kelvra::testing_support {

inline std::uint32_t euc_code_of(std::uint32_t sjis) {
  // A half-width katakana byte follows SS2.
  if (sjis < 0x100) return 0x8E00 + sjis;
  const std::uint32_t lead = sjis >> 8, trail = sjis & 0xFF;
  // Each lead byte covers two rows: trail bytes 0x40-0x9E (without 0x7F) the odd one,
  // 0x9F-0xFC the even one.
  std::uint32_t row = 2 * (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) + 1;
  std::uint32_t cell;
  if (trail >= 0x9F) {
    ++row;
    cell = trail - 0x9E;
  } else {
    cell = trail - 0x3F - (trail > 0x7F ? 1 : 0);
  }
  return (0xA0 + row) * 256 + 0xA0 + cell;
}

}  // namespace kelvra::testing_support
