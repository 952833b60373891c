// detect_encoding on arbitrary bytes: it answers one of the defined kinds, reads nothing beyond
// the sample (the input is copied to a buffer exactly as long as the sample, so AddressSanitizer
// sees any read past it), and what lies beyond the sample never changes the answer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "detect_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the sample limit, 0 to 65535.
  const std::uint32_t limit = data[0] | (std::uint32_t{data[1]} << 8);
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);

  const kelvra::encoding_kind answer = kelvra::detect_encoding(input, limit);
  if (kelvra::name_of(answer) == "none" && answer != kelvra::encoding_kind::none) std::abort();

  const std::size_t sample = input.size() < limit ? input.size() : limit;
  const std::vector<char> exact(input.data(), input.data() + sample);
  const kelvra::encoding_kind from_sample =
      kelvra::detect_encoding(std::string_view(exact.data(), exact.size()), limit);
  if (from_sample != answer) std::abort();
  return 0;
}
