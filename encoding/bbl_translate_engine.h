#pragma once
// The frame both decoding engines share: the bytes not yet decoded, the text decoded so far,
// and the operations translate (per engine), finish and reset (shared).
//
// As a stream: append bytes to pending_input and call translate whenever input arrives; call
// finish once at the end; output_text then holds the whole text.
#include <cstddef>
#include <utility>

#include "bbl_smart_base.h"
#include "decoded_span.h"
#include "replacement_text.h"

namespace kelvra {

template <class Input, class Output>
class bbl_translate_engine : public bbl_smart_base {
 public:
  using output_type = Output;

  // Bytes handed to the engine and not yet decoded.
  Input pending_input;
  // All text decoded so far; translate and finish only append to it.
  Output output_text;

  ~bbl_translate_engine() override = default;

  // Decodes every complete sequence at the front of pending_input onto output_text and leaves
  // in pending_input only an incomplete sequence at its end, if there is one.
  virtual void translate() = 0;

  // What is still pending can never be completed: one replacement_text per byte.
  virtual void finish() {
    for (std::size_t k = pending_input.size(); k != 0; --k) output_text += replacement_text;
    pending_input.clear();
  }

  // Back to the state after construction.
  virtual void reset() {
    pending_input.clear();
    output_text.clear();
  }
};

// A whole string through a fresh Engine, decoded straight from the caller's bytes in one pass;
// what is left unfinished at the end goes through pending_input to finish. Where the library has
// resize_and_overwrite, the text is decoded straight into the string returned, sized for one unit
// per byte, else appended to it a chunk at a time. The text is moved out of the engine, which is
// dropped.
template <class Engine, class Bytes>
typename Engine::output_type decode_whole(const Bytes& input) {
  Engine engine;
#if defined(__cpp_lib_string_resize_and_overwrite)
  std::size_t consumed = 0;
  engine.output_text.resize_and_overwrite(input.size(), [&](char16_t* units, std::size_t) {
    const decoded_span decoded = Engine::translate_into(input, units);
    consumed = decoded.bytes;
    return decoded.units;
  });
#else
  const std::size_t consumed = engine.translate_from(input);
#endif
  engine.pending_input.assign(input.substr(consumed));
  engine.finish();
  return std::move(engine.output_text);
}

}  // namespace kelvra
