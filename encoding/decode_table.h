#pragma once
// A constant, sparse, three-level lookup from a 16-bit key to an entry.
//
// Level 1 has 256 slots indexed by the key's high byte, each pointing at a level-2 array; a
// level-2 array has 8 slots indexed by bits 7-5 of the key, each pointing at a leaf; a leaf holds
// 32 entries indexed by bits 4-0. An empty slot points at the shared empty_level2 or empty_leaf,
// so every key is three loads with no test on the way; an entry of 0 means "nothing". Leaves
// may be shared between tables. The decoding tables hold UTF-16 code units, the weight tables
// signed weights.
#include <array>
#include <cstdint>

namespace kelvra {

template <class Entry>
struct decode_table {
  using entry_type = Entry;
  using leaf = std::array<Entry, 32>;
  using level2 = std::array<const leaf*, 8>;

  // What an empty slot points at: every key through them finds 0.
  static constexpr leaf empty_leaf{};
  static constexpr level2 empty_level2{&empty_leaf, &empty_leaf, &empty_leaf, &empty_leaf,
                                       &empty_leaf, &empty_leaf, &empty_leaf, &empty_leaf};

  std::array<const level2*, 256> level1;

  // The entry for key, or 0 when the key is above 0xFFFF or the table has none.
  constexpr Entry lookup(std::uint32_t key) const noexcept {
    if (key > 0xFFFF) return 0;
    return lookup(static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key));
  }

  // The entry for the key high * 256 + low: the decoders' pairs of bytes, indexed as they come.
  constexpr Entry lookup(std::uint8_t high, std::uint8_t low) const noexcept {
    // The byte widened first, so that its two indices come from one register.
    const unsigned trail = low;
    return (*(*level1[high])[trail >> 5])[trail & 31];
  }
};

}  // namespace kelvra
