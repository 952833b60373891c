#pragma once
// What decoding straight into a caller's memory did: the bytes it consumed and the units it
// wrote there.
#include <cstddef>

namespace kelvra {

struct decoded_span {
  std::size_t bytes = 0;
  std::size_t units = 0;
};

}  // namespace kelvra
