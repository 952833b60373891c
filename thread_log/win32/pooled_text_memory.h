#pragma once
// text_memory in a buffer of the module's unit_buffer_pool, given back when this is destroyed:
// the search filter decodes each log into one, so that the next log is decoded into memory
// already in use.
#include <cstddef>

#include "text_memory.h"
#include "unit_buffer_pool.h"

namespace kelvra {

class pooled_text_memory final : public text_memory {
 public:
  pooled_text_memory() noexcept = default;
  ~pooled_text_memory();
  pooled_text_memory(const pooled_text_memory&) = delete;
  pooled_text_memory& operator=(const pooled_text_memory&) = delete;

  char16_t* make_room(std::size_t kept, std::size_t units) override;
  const char16_t* set_length(std::size_t units) override;

 private:
  unit_buffer buffer_;
};

}  // namespace kelvra
