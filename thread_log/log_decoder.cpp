#include "log_decoder.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <variant>

#include "detect_encoding.h"

namespace kelvra {

namespace {

// How many bytes of a block finish the sequence the last block left unfinished: more than the
// longest sequence of either encoding, three bytes.
constexpr std::size_t joining_bytes = 8;

}  // namespace

// Decodes block after what the engine holds unfinished: only the first few bytes are copied
// to finish that sequence, and go through the engine's own output; the rest of the block is
// decoded straight into the memory, and an unfinished sequence at its end is kept for the
// next block.
template <class Engine>
void log_decoder::decode_block(Engine& engine, byte_view block) {
  byte_text& pending = engine.pending_input;
  if (!pending.empty()) {
    const std::size_t joined = std::min(block.size(), joining_bytes);
    pending.append(block.substr(0, joined));
    engine.translate();
    block.remove_prefix(joined);
    if (pending.size() > joined) {
      // Still unfinished after the joined bytes: the rest goes the same way.
      pending.append(block);
      engine.translate();
      take_output(engine.output_text);
      return;
    }
    take_output(engine.output_text);
    // What is still pending is the joined bytes' end: it is read again from the block.
    block = byte_view(block.data() - pending.size(), block.size() + pending.size());
    pending.clear();
  }
  make_room_for(block.size());
  const decoded_span decoded = Engine::translate_into(block, text_ + length_);
  length_ += decoded.units;
  pending.assign(block.substr(decoded.bytes));
}

void log_decoder::add(byte_view block) {
  if (detected_) {
    decode(block);
    return;
  }
  if (sample_.empty() && block.size() >= default_sample_limit) {
    detect(block);
    decode(block);
    return;
  }
  // A short first block: the bytes wait until the sample is whole.
  sample_.append(block);
  if (sample_.size() >= default_sample_limit) {
    detect(sample_);
    decode(sample_);
    byte_text().swap(sample_);
  }
}

log_layout log_decoder::finish() {
  // A log shorter than the sample.
  if (!detected_) {
    detect(sample_);
    decode(sample_);
  }
  log_layout layout;
  layout.kind = kind_;
  if (std::holds_alternative<std::monostate>(engine_)) {
    layout.refusal = thread_log_refusal::not_japanese;
    return layout;
  }
  std::visit(
      [&](auto& engine) {
        if constexpr (!std::is_same_v<decltype(engine), std::monostate&>) {
          engine.finish();
          take_output(engine.output_text);
        }
      },
      engine_);
  lay_out_text(utf16_view(text_, length_), layout);
  return layout;
}

void log_decoder::detect(byte_view sample) {
  detected_ = true;
  kind_ = detect_encoding(sample, default_sample_limit);
  engine_ = decoding_engine_for(kind_);
  if (std::holds_alternative<std::monostate>(engine_)) return;
  // Every byte gives at most one unit: room for the expected bytes holds the whole text.
  room_ = std::max<std::size_t>(expected_size_, 1);
  text_ = memory_.make_room(0, room_);
}

void log_decoder::decode(byte_view block) {
  std::visit(
      [&](auto& engine) {
        // Bytes after a refused encoding are not decoded.
        if constexpr (!std::is_same_v<decltype(engine), std::monostate&>) {
          decode_block(engine, block);
        }
      },
      engine_);
}

void log_decoder::make_room_for(std::size_t units) {
  if (length_ + units > room_) {
    // The log is longer than expected: room for twice as much.
    room_ = std::max(length_ + units, 2 * room_);
    text_ = memory_.make_room(length_, room_);
  }
}

void log_decoder::take_output(utf16_text& output) {
  make_room_for(output.size());
  std::memcpy(text_ + length_, output.data(), output.size() * sizeof(char16_t));
  length_ += output.size();
  output.clear();
}

}  // namespace kelvra
