#pragma once
// A thread log's text decoded straight into a BSTR, the one that becomes "content": the text
// reaches the host without being copied, and the room made for it ahead is never written
// by anyone but the decoder.
#include <cstddef>

#include "text_memory.h"
#include "unique_handle.h"

namespace kelvra {

class bstr_text_memory final : public text_memory {
 public:
  char16_t* make_room(std::size_t kept, std::size_t units) override;
  const char16_t* set_length(std::size_t units) override;

  // The text as a BSTR once its length is set; null when no room was ever made.
  BSTR get() const noexcept { return text_.get(); }
  // Hands the BSTR over to the caller, who frees it.
  [[nodiscard]] BSTR release() noexcept { return text_.release(); }

 private:
  unique_bstr text_;
};

}  // namespace kelvra
