#pragma once
// A thread log's text decoded straight into memory laid out as a BSTR, the one that becomes
// "content" (its length in bytes before its first unit, a U+0000 after its last): the text
// reaches the host without being copied, and the room made for it ahead is never written by
// anyone but the decoder. The memory is a buffer of the module's unit_buffer_pool, given back
// when this is destroyed, so that the next log is decoded into memory already in use. The BSTR
// stays this memory's: it is handed to the host as an [in] value, which the host copies if it
// keeps it, and it is never freed with SysFreeString.
#include <oaidl.h>

#include <cstddef>

#include "text_memory.h"
#include "unit_buffer_pool.h"

namespace kelvra {

class bstr_text_memory final : public text_memory {
 public:
  bstr_text_memory() noexcept = default;
  ~bstr_text_memory();
  bstr_text_memory(const bstr_text_memory&) = delete;
  bstr_text_memory& operator=(const bstr_text_memory&) = delete;

  char16_t* make_room(std::size_t kept, std::size_t units) override;
  const char16_t* set_length(std::size_t units) override;

  // The text as a BSTR once its length is set; null before that, and again once room is made.
  // It holds until this memory is destroyed or makes room again.
  BSTR get() const noexcept;

 private:
  // Units of the buffer before the text: the length prefix in its last four bytes. As long as a
  // pointer, so that the text is aligned as the platform's own BSTRs are (to 4 bytes on 32-bit
  // Windows, to 8 on 64-bit).
  static constexpr std::size_t prefix_units = sizeof(void*) / sizeof(char16_t);

  char16_t* text() const noexcept { return buffer_.units.get() + prefix_units; }

  unit_buffer buffer_;
  bool length_set_ = false;
};

}  // namespace kelvra
