#include "log_decoder.h"

#include <algorithm>
#include <cstring>

#include "detect_encoding.h"

namespace kelvra {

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
  if (!engine_) {
    layout.refusal = thread_log_refusal::not_japanese;
    return layout;
  }
  engine_->finish();
  take_output();
  lay_out_text(utf16_view(text_, length_), layout);
  return layout;
}

void log_decoder::detect(byte_view sample) {
  detected_ = true;
  kind_ = detect_encoding(sample, default_sample_limit);
  engine_ = decoding_engine_for(kind_);
  if (!engine_) return;
  // Every byte gives at most one unit: room for the expected bytes holds the whole text.
  room_ = std::max<std::size_t>(expected_size_, 1);
  text_ = memory_.make_room(0, room_);
}

void log_decoder::decode(byte_view block) {
  // Bytes after a refused encoding are not decoded.
  if (!engine_) return;
  engine_->pending_input.append(block);
  engine_->translate();
  take_output();
}

void log_decoder::take_output() {
  utf16_text& output = engine_->output_text;
  if (length_ + output.size() > room_) {
    // The log is longer than expected: room for twice as much.
    room_ = std::max(length_ + output.size(), 2 * room_);
    text_ = memory_.make_room(length_, room_);
  }
  std::memcpy(text_ + length_, output.data(), output.size() * sizeof(char16_t));
  length_ += output.size();
  output.clear();
}

}  // namespace kelvra
