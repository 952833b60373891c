#pragma once
// A stream of Shift_JIS (code page 932) or EUC-JP bytes decoded a block at a time, each block's
// text written straight into the caller's memory or into an output buffer of the decoder's own.
// A sequence cut by a block's end is kept here and finished from the next block's first bytes;
// the text of all the blocks is the whole-string decoder's text of all the bytes.
#include <array>
#include <cstddef>

#include "decoded_span.h"
#include "text.h"

namespace kelvra {

class block_decoder {
 public:
  // A decoder running Engine's translate_into, which leaves unfinished at most
  // longest_unfinished bytes.
  template <class Engine>
  static block_decoder running() noexcept {
    return block_decoder(&Engine::translate_into);
  }

  // The most bytes a sequence cut by a block's end can hold: the longest sequence, three bytes,
  // less one.
  static constexpr std::size_t longest_unfinished = 2;

  // How many units the text of a next block of block_size bytes takes at most; finish takes
  // room_for(0).
  std::size_t room_for(std::size_t block_size) const noexcept { return kept_ + block_size; }

  // Decodes block after the sequence the last block left unfinished, writing its text at out,
  // which has room for room_for(block.size()) units; returns how many it wrote. A sequence the
  // block leaves unfinished is kept for the next block.
  std::size_t decode(byte_view block, char16_t* out) noexcept;
  // After the last block: the sequence still unfinished can never be completed, one
  // replacement_text per byte, written at out (room_for(0) units); returns how many it wrote.
  // The decoder then starts a new stream.
  std::size_t finish(char16_t* out) noexcept;

  // The same into the decoder's own buffer, reused from call to call: the view holds until the
  // next call. Throws std::bad_alloc only.
  utf16_view decode(byte_view block);
  utf16_view finish();

 private:
  using translate_into_function = decoded_span (*)(byte_view, char16_t*) noexcept;

  explicit block_decoder(translate_into_function translate_into) noexcept
      : translate_into_(translate_into) {}

  // How many of a block's first bytes are decoded behind the unfinished sequence, by themselves,
  // before the rest of the block is decoded in place: more than any sequence needs to be
  // finished.
  static constexpr std::size_t joining_bytes = 8;

  // Keeps bytes, an unfinished sequence, for the next block.
  void keep(byte_view bytes) noexcept;
  // The buffer with room for units units.
  char16_t* buffer_for(std::size_t units);

  translate_into_function translate_into_;
  // The unfinished sequence at its front, followed, while one is being finished, by the
  // joining bytes.
  std::array<char, longest_unfinished + joining_bytes> joined_{};
  std::size_t kept_ = 0;
  utf16_text buffer_;
};

}  // namespace kelvra
