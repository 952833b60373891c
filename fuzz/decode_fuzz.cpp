// Both decoding engines fed in many pieces, cut where the fuzzer says: the first byte gives
// the number of cuts (0-63), the next bytes give each piece's length (0-255), and the rest is
// the text to decode. After every translate at most an unfinished sequence stays pending (one
// byte for Shift_JIS, two for EUC-JP); the streamed text equals the whole-string decoder's;
// the whole-string text equals the reference decoder's (tests/encoding/reference_decoders.cpp, written
// from the published code lists); decoding straight into memory writes what translate_from
// appends, within one unit per byte; the block decoder fed the pieces as blocks, each into memory
// of exactly the room it asks for, gives the whole-string text; every byte gives a part of a
// unit and at most one unit; and an engine after reset decodes as a new one.
#include <cstdint>
#include <string>
#include <vector>

#include "block_decoder.h"
#include "decode_euc_jp.h"
#include "decode_sjis_cp932.h"
#include "euc_to_unicode_engine.h"
#include "fuzz_check.h"
#include "reference_decoders.h"
#include "sjis_cp932_to_unicode_engine.h"

namespace {

using kelvra::byte_view;
using kelvra::utf16_text;
using kelvra::fuzzing::require;

// The engine fed the pieces in turn, translating after each, then finished.
template <class Engine>
utf16_text decode_in_pieces(Engine& engine, byte_view bytes,
                            const std::vector<std::size_t>& lengths, std::size_t longest_pending) {
  for (const std::size_t length : lengths) {
    const std::size_t piece = length < bytes.size() ? length : bytes.size();
    engine.pending_input.append(bytes.substr(0, piece));
    bytes.remove_prefix(piece);
    engine.translate();
    require(engine.pending_input.size() <= longest_pending,
            "only an unfinished sequence stays pending");
  }
  engine.pending_input.append(bytes);
  engine.translate();
  require(engine.pending_input.size() <= longest_pending,
          "only an unfinished sequence stays pending");
  engine.finish();
  require(engine.pending_input.empty(), "finish leaves nothing pending");
  return engine.output_text;
}

// The pieces as blocks through a block decoder running Engine, each block's text written into
// memory of exactly the room the decoder asks for, where AddressSanitizer sees any write past it.
template <class Engine>
utf16_text decode_in_blocks(byte_view bytes, const std::vector<std::size_t>& lengths) {
  kelvra::block_decoder decoder = kelvra::block_decoder::running<Engine>();
  utf16_text text;
  const auto add = [&](byte_view block, bool last) {
    std::vector<char16_t> room(decoder.room_for(block.size()));
    const std::size_t units =
        last ? decoder.finish(room.data()) : decoder.decode(block, room.data());
    text.append(room.data(), units);
  };
  for (const std::size_t length : lengths) {
    const std::size_t piece = length < bytes.size() ? length : bytes.size();
    add(bytes.substr(0, piece), false);
    bytes.remove_prefix(piece);
  }
  add(bytes, false);
  add({}, true);
  return text;
}

template <class Engine>
void check(byte_view bytes, const std::vector<std::size_t>& lengths, std::size_t longest_pending,
           utf16_text (*decode)(byte_view), std::u16string (*reference)(const std::string&)) {
  const utf16_text whole = decode(bytes);
  require(whole == reference(std::string(bytes)), "the decoder agrees with the reference decoder");
  // One unit per sequence of one to three bytes, and "?" for each leftover byte.
  require(whole.size() <= bytes.size() && whole.size() * 3 >= bytes.size(),
          "one unit per 1-3 bytes");

  // Straight into memory of exactly one unit per byte, where AddressSanitizer sees any write
  // past it: the bytes and the units that translate_from takes and appends.
  std::vector<char16_t> room(bytes.size());
  const kelvra::decoded_span into = Engine::translate_into(bytes, room.data());
  Engine appending;
  require(into.bytes == appending.translate_from(bytes) &&
              kelvra::utf16_view(room.data(), into.units) == appending.output_text,
          "decoding into memory writes what translate_from appends");

  require(decode_in_blocks<Engine>(bytes, lengths) == whole,
          "the text decoded in blocks equals the whole-string text");

  Engine engine;
  require(decode_in_pieces(engine, bytes, lengths, longest_pending) == whole,
          "the streamed text equals the whole-string text");
  engine.reset();
  require(engine.pending_input.empty() && engine.output_text.empty(), "reset empties the engine");
  require(decode_in_pieces(engine, bytes, {}, longest_pending) == whole,
          "a reset engine decodes as a new one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t cuts = data[0] % 64;
  if (size < 1 + cuts) return 0;
  std::vector<std::size_t> lengths(data + 1, data + 1 + cuts);
  const byte_view bytes(reinterpret_cast<const char*>(data + 1 + cuts), size - 1 - cuts);

  check<kelvra::sjis_cp932_to_unicode_engine>(bytes, lengths, 1, kelvra::decode_sjis_cp932,
                                              kelvra::testing::reference_decode_sjis);
  check<kelvra::euc_to_unicode_engine>(bytes, lengths, 2, kelvra::decode_euc_jp,
                                       kelvra::testing::reference_decode_euc);
  return 0;
}
