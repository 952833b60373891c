#include "block_decoder.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "replacement_text.h"

namespace kelvra {

std::size_t block_decoder::decode(byte_view block, char16_t* out) noexcept {
  char16_t* const start = out;
  if (kept_ > 0) {
    // The kept sequence is finished from a copy of the block's first few bytes, decoded behind
    // it; every sequence complete in the copy is what it is in the whole stream.
    const std::size_t joining = std::min(block.size(), joining_bytes);
    std::memcpy(joined_.data() + kept_, block.data(), joining);
    const byte_view joined(joined_.data(), kept_ + joining);
    const decoded_span decoded = translate_into_(joined, out);
    out += decoded.units;
    if (joining == block.size()) {
      // The whole block was in the copy: what it left unfinished is kept again.
      keep(joined.substr(decoded.bytes));
      return static_cast<std::size_t>(out - start);
    }
    // More than a sequence's bytes followed the kept ones, so they were all consumed; the block
    // is decoded in place from the first byte the copy did not consume.
    assert(decoded.bytes >= kept_);
    block.remove_prefix(decoded.bytes - kept_);
    kept_ = 0;
  }
  const decoded_span decoded = translate_into_(block, out);
  keep(block.substr(decoded.bytes));
  return static_cast<std::size_t>(out + decoded.units - start);
}

std::size_t block_decoder::finish(char16_t* out) noexcept {
  char16_t* const start = out;
  for (; kept_ > 0; --kept_) out = std::copy(replacement_text.begin(), replacement_text.end(), out);
  return static_cast<std::size_t>(out - start);
}

utf16_view block_decoder::decode(byte_view block) {
  char16_t* const out = buffer_for(room_for(block.size()));
  return utf16_view(out, decode(block, out));
}

utf16_view block_decoder::finish() {
  char16_t* const out = buffer_for(room_for(0));
  return utf16_view(out, finish(out));
}

void block_decoder::keep(byte_view bytes) noexcept {
  assert(bytes.size() <= longest_unfinished);
  // memmove: the bytes may already lie in joined_, further on.
  std::memmove(joined_.data(), bytes.data(), bytes.size());
  kept_ = bytes.size();
}

char16_t* block_decoder::buffer_for(std::size_t units) {
  if (buffer_.size() < units) buffer_.resize(units);
  return buffer_.data();
}

}  // namespace kelvra
