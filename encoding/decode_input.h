#pragma once
// A whole input through the decoding kernel, on the path the caller names: appended to a string
// a chunk at a time, or straight into memory with room for one unit per byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "block_kernel.h"
#include "decode_kernel.h"
#include "decode_path.h"
#include "decoded_span.h"
#include "text.h"

namespace kelvra {

// Decodes input from its front, appending to output, until the input is used up or a sequence
// is not complete before its end; returns the number of bytes consumed. The units are gathered
// in a chunk_buffer and appended a chunk at a time.
template <class Sequence>
std::size_t decode_in_chunks(byte_view input, utf16_text& output, decode_path path) {
  const auto* const begin = reinterpret_cast<const std::uint8_t*>(input.data());
  const std::uint8_t* p = begin;
  const std::uint8_t* const end = begin + input.size();
  // Every sequence gives one unit for at least one byte: room for all of them at once keeps
  // the output from being copied as it grows.
  if (output.capacity() - output.size() < input.size()) {
    output.reserve(std::max(output.size() + input.size(), 2 * output.capacity()));
  }
  chunk_buffer chunk;
  bool incomplete = false;
  while (p < end && !incomplete) {
    char16_t* out = chunk.units.data();
    decode_window_on<Sequence>(path, p, end, out,
                               chunk.units.data() + chunk_buffer::flush_threshold, incomplete);
    output.append(chunk.units.data(), out - chunk.units.data());
  }
  return static_cast<std::size_t>(p - begin);
}

// Decodes input from its front straight into the memory at out, which has room for
// input.size() units, until the input is used up or a sequence is not complete before its end.
// It never writes past that room: a step's units past what it decodes stay within it while
// more than a segment of input is left, and every sequence gives one unit for at least one byte.
template <class Sequence>
decoded_span decode_into(byte_view input, char16_t* out, decode_path path) noexcept {
  const auto* const begin = reinterpret_cast<const std::uint8_t*>(input.data());
  const std::uint8_t* p = begin;
  char16_t* written = out;
  bool incomplete = false;
  decode_window_on<Sequence>(path, p, begin + input.size(), written, out + input.size(),
                             incomplete);
  return {static_cast<std::size_t>(p - begin), static_cast<std::size_t>(written - out)};
}

}  // namespace kelvra
