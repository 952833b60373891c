#pragma once
// Inflating a gzip-compressed file with a bound on what it inflates to, so that a small file
// that inflates to gigabytes costs no more than the bound.
#include <cstddef>

#include "regular_file.h"
#include "text.h"

namespace kelvra {

// The file starts with the gzip magic bytes.
bool starts_as_gzip(byte_view start) noexcept;

enum class inflated {
  whole,         // every member inflated, to no more than at_most bytes
  at_the_bound,  // at_most bytes inflated and the rest left: the stream holds more, or exactly as much
  damaged,       // not a well-formed gzip stream: a bad header, data or check value, or cut short
  read_failed,  // the file could not be read to its end (file.error() says why)
};

// Inflates the gzip data made of start (its first bytes, already read) and the rest of file,
// handing the decompressed bytes to `to` a block at a time, at most at_most of them; when `to`
// wants no more, the rest is left as at the bound. Several members one after the other are one
// stream, inflated in turn, as gzip -d gives them. Throws std::bad_alloc only.
inflated inflate_bounded(byte_view start, regular_file& file, std::size_t at_most,
                         byte_consumer& to);

}  // namespace kelvra
