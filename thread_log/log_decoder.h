#pragma once
// A thread log decoded as its bytes arrive, a block at a time, into memory its caller gives:
// the encoding is detected on the first 8192 bytes, every block is decoded while the next is
// still unread, and the text, title and refusal come out as read_thread_log finds them in all
// the bytes at once. No more than a block of the bytes is held.
#include <cstddef>
#include <optional>

#include "block_decoder.h"
#include "text_memory.h"
#include "thread_log.h"

namespace kelvra {

class log_decoder {
 public:
  // expected_size is how many bytes the log is expected to hold: room for its text is made
  // once for that many. memory must outlive the decoder.
  log_decoder(text_memory& memory, std::size_t expected_size) noexcept
      : memory_(memory), expected_size_(expected_size) {}

  // The next bytes of the log. Throws std::bad_alloc only.
  void add(byte_view block);

  // After the last block: the log's encoding and layout. Its whole text is then the first
  // text_length() units of the memory, which start at text_start(). Throws std::bad_alloc only.
  log_layout finish();

  const char16_t* text_start() const noexcept { return text_; }
  std::size_t text_length() const noexcept { return length_; }

 private:
  // Detects the encoding on sample, the first bytes of the log.
  void detect(byte_view sample);
  // Decodes block into the memory, after the text.
  void decode(byte_view block);
  // Room in the memory for units more units after the text.
  void make_room_for(std::size_t units);

  text_memory& memory_;
  std::size_t expected_size_;
  bool detected_ = false;
  encoding_kind kind_ = encoding_kind::none;
  // The first bytes, gathered until there are enough to detect on.
  byte_text sample_;
  // None for an encoding no thread log is written in.
  std::optional<block_decoder> decoder_;
  char16_t* text_ = nullptr;
  std::size_t length_ = 0;
  std::size_t room_ = 0;
};

}  // namespace kelvra
