// Both decoders on arbitrary bytes: every byte yields at least a part of one unit and at most one
// unit, and the engines fed in two pieces (cut where the first input byte says) give the same text
// as the whole-string decoders.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "decode_euc_jp.h"
#include "decode_sjis_cp932.h"
#include "euc_to_unicode_engine.h"
#include "sjis_cp932_to_unicode_engine.h"

namespace {

template <class Engine>
std::u16string decode_in_two_pieces(std::string_view bytes, std::size_t cut) {
  Engine engine;
  engine.pending_input.append(bytes.substr(0, cut));
  engine.translate();
  engine.pending_input.append(bytes.substr(cut));
  engine.translate();
  engine.finish();
  return engine.output_text;
}

template <class Engine>
void check(std::string_view bytes, std::size_t cut, std::u16string (*decode)(std::string_view)) {
  const std::u16string whole = decode(bytes);
  // One unit per sequence of one to three bytes, and "?" for each leftover byte.
  if (whole.size() > bytes.size() || whole.size() * 3 < bytes.size()) std::abort();
  if (decode_in_two_pieces<Engine>(bytes, cut) != whole) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  check<kelvra::sjis_cp932_to_unicode_engine>(bytes, cut, kelvra::decode_sjis_cp932);
  check<kelvra::euc_to_unicode_engine>(bytes, cut, kelvra::decode_euc_jp);
  return 0;
}
