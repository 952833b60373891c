#pragma once
// Where an indexed thread log's event goes: properties added one at a time, then sent. The
// component's sink is the host's event; the command-line tool's writes a JSON object.
#include <cstdint>
#include <string_view>

#include "result_code.h"
#include "text.h"
#include "text_memory.h"

namespace kelvra {

struct property_value {
  enum class kind {
    path_as_given,  // the file's path exactly as the caller gave it, which the sink holds
    text,           // text
    date,           // date: an OLE Automation date in UTC
    size,           // size: a size in bytes
  };
  kind type = kind::text;
  utf16_view text;
  double date = 0;
  std::uint32_t size = 0;
};

class property_sink {
 public:
  // Adds one property; a failure HRESULT when it was refused. May throw std::bad_alloc.
  virtual result_code add_property(std::u16string_view name, const property_value& value) = 0;
  // Sends the event with the properties added; its HRESULT. May throw std::bad_alloc.
  virtual result_code send() = 0;

  // The memory the sink keeps a thread log's text in, for the text to be decoded straight into
  // it; null when it keeps none and the text is decoded elsewhere.
  virtual text_memory* content_memory() noexcept { return nullptr; }
  // Adds a thread log's content, all the text that the memory it was decoded into holds: a
  // sink that keeps that memory takes the text over as it is; any other copies it, as it does
  // a text property. May throw std::bad_alloc.
  virtual result_code add_content(std::u16string_view name, utf16_view content) {
    property_value value;
    value.text = content;
    return add_property(name, value);
  }

 protected:
  ~property_sink() = default;
};

}  // namespace kelvra
