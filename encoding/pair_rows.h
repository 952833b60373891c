#pragma once
// A decoding table's pairs again, as rows of 16-bit units: one row per lead byte, one column per
// trail byte, so that a pair's entry is at row * width + column, found with arithmetic and one
// load. The vector path computes a block's keys in vector lanes, the units of the linear runs
// (kana) from the keys, and loads the other pairs' units one by one. Generated from the same
// mappings as the decode tables and holding the same entries.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kelvra {

// Pairs whose units follow their trail bytes: lead byte lead with the trail bytes low-high, the
// unit of low being first_unit. Empty where high is below low.
struct linear_run {
  std::uint8_t lead;
  std::uint8_t low;
  std::uint8_t high;
  std::uint16_t first_unit;
};

// How many linear runs a table's pair rows name (the unused ones empty).
inline constexpr std::size_t linear_runs = 3;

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
  // rows * width entries, then two of 0: a key past the rows is sent to the first of them.
  const std::uint16_t* units;
  // Hiragana and katakana, the most common pairs of Japanese text: the vector path computes
  // their units instead of loading them. Checked against the table by the generator.
  std::array<linear_run, linear_runs> runs;

  constexpr std::uint32_t size() const noexcept { return std::uint32_t{rows} * width; }

  // The unit of lead and trail, lead one of the table's lead bytes; 0 for none.
  constexpr std::uint16_t unit(std::uint8_t lead, std::uint8_t trail) const noexcept {
    return units[key(lead, trail)];
  }

  // Where the entry of lead and trail is, lead one of the table's lead bytes.
  constexpr std::uint32_t key(std::uint8_t lead, std::uint8_t trail) const noexcept {
    const unsigned row = lead - first_lead - (lead >= gap_lead ? gap : 0);
    const unsigned column = trail > column_base ? trail - column_base : 0;
    return row * width + column;
  }
};

// Code page 932's double-byte codes (cp932_decode_table's pairs).
extern const pair_rows cp932_pair_rows;
// EUC-JP's two-byte codes (eucjp_decode_table's).
extern const pair_rows eucjp_pair_rows;

}  // namespace kelvra
