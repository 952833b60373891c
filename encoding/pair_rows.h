#pragma once
// A decoding table's pairs again, as rows of 16-bit units: one row per lead byte, one column per
// trail byte, so that a pair's entry is at row * width + column, found with arithmetic and one
// load. The block decoder computes a block's keys in vector lanes and loads their entries in a
// batch. Generated from the same mappings as the decode tables and holding the same entries.
#include <cstdint>

namespace kelvra {

struct pair_rows {
  // Lead byte first_lead is row 0, and the next leads follow; the leads from gap_lead on are
  // gap rows lower (the unused lead bytes between two ranges take no rows).
  std::uint8_t first_lead;
  std::uint8_t gap_lead;
  std::uint8_t gap;
  // Trail bytes up to column_base share column 0, which is empty; trail t above it is column
  // t - column_base.
  std::uint8_t column_base;
  std::uint16_t width;
  std::uint16_t rows;
  // rows * width entries, then two of 0: a key past the rows is sent to the first of them, and
  // the batch loads read 32 bits at an entry.
  const std::uint16_t* units;

  constexpr std::uint32_t size() const noexcept { return std::uint32_t{rows} * width; }

  // The unit of lead and trail, lead one of the table's lead bytes; 0 for none.
  constexpr std::uint16_t unit(std::uint8_t lead, std::uint8_t trail) const noexcept {
    const unsigned row = lead - first_lead - (lead >= gap_lead ? gap : 0);
    const unsigned column = trail > column_base ? trail - column_base : 0;
    return units[row * width + column];
  }
};

// Code page 932's double-byte codes (cp932_decode_table's pairs).
extern const pair_rows cp932_pair_rows;
// EUC-JP's two-byte codes (eucjp_decode_table's).
extern const pair_rows eucjp_pair_rows;

}  // namespace kelvra
