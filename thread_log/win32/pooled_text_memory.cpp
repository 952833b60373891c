#include "pooled_text_memory.h"

#include <utility>

namespace kelvra {

pooled_text_memory::~pooled_text_memory() {
  unit_buffer_pool::of_module().give_back(std::move(buffer_));
}

char16_t* pooled_text_memory::make_room(std::size_t kept, std::size_t units) {
  unit_buffer_pool::of_module().make_room(buffer_, 0, kept, units);
  return buffer_.units.get();
}

// The length is the reader's to keep: the memory is the buffer as it is.
const char16_t* pooled_text_memory::set_length(std::size_t) { return buffer_.units.get(); }

}  // namespace kelvra
