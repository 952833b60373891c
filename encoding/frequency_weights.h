#pragma once
// The common Japanese characters the scorers recognise, with a weight that grows with how
// common a character is: the one list from which the three keyed weight tables are made.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kelvra {

struct frequency_weight {
  char32_t code_point;       // as code page 932 maps the character (～ is U+FF5E)
  std::uint16_t cp932_code;  // a single byte 0xA1-0xDF for half-width katakana, else lead*256+trail
  std::int32_t weight;       // 100 to 395,578
};

inline constexpr std::size_t frequency_weight_count = 1691;

// Heaviest first; characters of equal weight in the order of their code points.
extern const std::array<frequency_weight, frequency_weight_count> frequency_weights;

}  // namespace kelvra
