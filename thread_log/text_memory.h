#pragma once
// The memory a thread log's text is decoded into, given by whoever hands the text on. The
// component's is the BSTR that becomes "content", so the text reaches the host without a copy;
// elsewhere it is a utf16_text.
#include <cstddef>

#include "text.h"

namespace kelvra {

class text_memory {
 public:
  // Room for at least units units, of which the first kept, written earlier, are kept; returns
  // its start. Throws std::bad_alloc only.
  virtual char16_t* make_room(std::size_t kept, std::size_t units) = 0;
  // The text is the first units units written, never more than the room made; what lies
  // beyond them is dropped. Returns the text's start, which may have moved. Throws
  // std::bad_alloc only.
  virtual const char16_t* set_length(std::size_t units) = 0;

 protected:
  ~text_memory() = default;
};

// text_memory in a utf16_text of its own.
class utf16_text_memory final : public text_memory {
 public:
  char16_t* make_room(std::size_t, std::size_t units) override {
    if (text.size() < units) text.resize(units);
    return text.data();
  }
  const char16_t* set_length(std::size_t units) override {
    text.resize(units);
    return text.data();
  }

  utf16_text text;
};

}  // namespace kelvra
