// detect_encoding with any 32-bit sample limit (the first 4 bytes, little-endian) on the bytes
// after them: it answers one of the defined kinds; it reads nothing beyond the sample (the
// sample is copied to a buffer exactly as long, so AddressSanitizer sees any read past it);
// what lies beyond the sample never changes the answer; and a limit at or beyond the input's
// length means the whole input, whatever its value.
#include <cstdint>
#include <limits>
#include <vector>

#include "detect_encoding.h"
#include "fuzz_check.h"

namespace {

using kelvra::encoding_kind;
using kelvra::fuzzing::require;

bool is_defined(encoding_kind kind) {
  switch (kind) {
    case encoding_kind::none:
    case encoding_kind::ascii:
    case encoding_kind::shift_jis:
    case encoding_kind::iso_2022_jp:
    case encoding_kind::euc_jp:
    case encoding_kind::utf_8:
    case encoding_kind::utf_16be:
    case encoding_kind::utf_16le:
    case encoding_kind::utf_32be:
    case encoding_kind::utf_32le:
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t limit = data[0] | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
                              std::uint32_t{data[3]} << 24;
  const kelvra::byte_view input(reinterpret_cast<const char*>(data + 4), size - 4);

  const encoding_kind answer = kelvra::detect_encoding(input, limit);
  require(is_defined(answer), "the answer is a defined kind");

  const std::size_t sample = input.size() < limit ? input.size() : limit;
  const std::vector<char> exact(input.data(), input.data() + sample);
  require(kelvra::detect_encoding(kelvra::byte_view(exact.data(), exact.size()), limit) == answer,
          "the bytes beyond the sample do not change the answer");

  if (limit >= input.size()) {
    require(kelvra::detect_encoding(input, std::numeric_limits<std::uint32_t>::max()) == answer,
            "every limit past the input's end reads the whole input");
  }
  return 0;
}
