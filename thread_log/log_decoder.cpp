#include "log_decoder.h"

#include <algorithm>

#include "decode_as.h"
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
  if (!decoder_) {
    layout.refusal = thread_log_refusal::not_japanese;
    return layout;
  }
  make_room_for(decoder_->room_for(0));
  length_ += decoder_->finish(text_ + length_);
  lay_out_text(utf16_view(text_, length_), layout);
  return layout;
}

void log_decoder::detect(byte_view sample) {
  detected_ = true;
  kind_ = detect_encoding(sample, default_sample_limit);
  decoder_ = block_decoder_for(kind_);
  if (!decoder_) return;
  // Every byte gives at most one unit: room for the expected bytes holds the whole text.
  room_ = std::max<std::size_t>(expected_size_, 1);
  text_ = memory_.make_room(0, room_);
}

void log_decoder::decode(byte_view block) {
  // Bytes after a refused encoding are not decoded.
  if (!decoder_) return;
  make_room_for(decoder_->room_for(block.size()));
  length_ += decoder_->decode(block, text_ + length_);
}

void log_decoder::make_room_for(std::size_t units) {
  if (length_ + units > room_) {
    // The log is longer than expected: room for twice as much.
    room_ = std::max(length_ + units, 2 * room_);
    text_ = memory_.make_room(length_, room_);
  }
}

}  // namespace kelvra
