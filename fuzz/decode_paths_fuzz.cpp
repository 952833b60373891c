// The decoding kernel's vector path against its scalar path on every input: both engines
// decode the input straight into memory of exactly one unit per byte (where AddressSanitizer
// sees any write past it) on each path, and must consume the same bytes and write the same
// units. The input is also decoded from each of the next 31 bytes on, so that every byte of it
// stands at every offset of a block. Where this build or processor has no vector path there is
// nothing to compare.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "decode_path.h"
#include "euc_to_unicode_engine.h"
#include "fuzz_check.h"
#include "sjis_cp932_to_unicode_engine.h"

namespace {

using kelvra::byte_view;
using kelvra::decode_path;
using kelvra::fuzzing::require;

template <class Engine>
void compare_paths(byte_view bytes) {
  std::vector<char16_t> scalar_room(bytes.size()), vector_room(bytes.size());
  const kelvra::decoded_span scalar =
      Engine::translate_into_on(decode_path::scalar, bytes, scalar_room.data());
  const kelvra::decoded_span vector =
      Engine::translate_into_on(decode_path::vector, bytes, vector_room.data());
  require(vector.bytes == scalar.bytes, "the vector path consumes what the scalar path consumes");
  require(
      vector.units == scalar.units &&
          std::equal(scalar_room.begin(), scalar_room.begin() + scalar.units, vector_room.begin()),
      "the vector path writes what the scalar path writes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!kelvra::vector_path_available()) return 0;
  const byte_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::size_t from = 0; from < 32 && from <= size; ++from) {
    compare_paths<kelvra::sjis_cp932_to_unicode_engine>(bytes.substr(from));
    compare_paths<kelvra::euc_to_unicode_engine>(bytes.substr(from));
  }
  return 0;
}
