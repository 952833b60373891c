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
  damaged,       // not a well-formed gzip stream: a bad header, data or check value, cut short,
                 // or followed by anything but zero bytes
  read_failed,  // the file could not be read to its end (file.error() says why)
};

// Inflates the gzip data made of start (its first bytes, already read) and the rest of file,
// handing the decompressed bytes to `to` a block at a time, at most at_most of them; when `to`
// wants no more, the rest is left as at the bound. Several members one after the other are one
// stream, inflated in turn, as gzip -d gives them; zero bytes after the last member, to the
// end of the file, are padding, as gzip -d takes them. Anything else after a member is damaged:
// a member after the padding, or bytes that start no member, which gzip -d ignores with a
// warning and a failing status. Throws std::bad_alloc only.
inflated inflate_bounded(byte_view start, regular_file& file, std::size_t at_most,
                         byte_consumer& to);

}  // namespace kelvra
