#pragma once
// The shape shared by the three scorers that read a stretch of bytes as Shift_JIS, EUC-JP or
// UTF-8: four 32-bit counters and one operation, feed. There is no base class and nothing
// virtual; the shape is a concept, and net_score works on any scorer that has it.
#include <concepts>
#include <cstdint>

namespace kelvra {

// What one invalid sequence costs: as much as the most common character, the ideographic
// space, gains.
inline constexpr std::int32_t invalid_sequence_penalty = 395578;

template <class Scorer>
concept byte_scorer = requires(Scorer scorer, std::uint8_t b) {
  { scorer.errors } -> std::same_as<std::uint32_t&>;  // invalid sequences seen
  { scorer.score } -> std::same_as<std::int32_t&>;    // summed weights of recognised characters
  { scorer.state } -> std::same_as<std::int32_t&>;    // 0: at the start of a character
  { scorer.code } -> std::same_as<std::uint32_t&>;    // the sequence assembled so far
  scorer.feed(b);
};

// The score less the penalty for every error. At most 256 bytes are fed, so neither term
// exceeds 256 * 395578 and the difference fits in 32 bits.
template <byte_scorer Scorer>
constexpr std::int32_t net_score(const Scorer& scorer) noexcept {
  return scorer.score - static_cast<std::int32_t>(scorer.errors) * invalid_sequence_penalty;
}

}  // namespace kelvra
