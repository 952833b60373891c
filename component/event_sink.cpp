#include "event_sink.h"

#include <oleauto.h>

#include "bstr.h"
#include "unique_handle.h"

namespace kelvra {

result_code event_sink::add_property(std::u16string_view name, const property_value& value) {
  unique_variant variant;
  switch (value.type) {
    case property_value::kind::path_as_given:
      variant->vt = VT_BSTR;
      variant->bstrVal = make_bstr(std::wstring_view(path_, SysStringLen(path_))).release();
      break;
    case property_value::kind::log_content:
      variant->vt = VT_BSTR;
      // The text decoded into this sink's memory is that memory's BSTR, sent as it is.
      if (text_.get() != nullptr && value.text.data() == reinterpret_cast<const char16_t*>(text_.get()) &&
          value.text.size() == SysStringLen(text_.get())) {
        variant->bstrVal = text_.release();
      } else {
        variant->bstrVal = make_bstr(value.text).release();
      }
      break;
    case property_value::kind::text:
      variant->vt = VT_BSTR;
      variant->bstrVal = make_bstr(value.text).release();
      break;
    case property_value::kind::date:
      variant->vt = VT_DATE;
      variant->date = value.date;
      break;
    case property_value::kind::size:
      variant->vt = VT_UI4;
      variant->ulVal = value.size;
      break;
  }
  // The host takes its own copies: the name and the value are freed when this returns.
  const unique_bstr name_text = make_bstr(name);
  return event_.AddProperty(name_text.get(), *variant.get());
}

result_code event_sink::send() { return event_.Send(1); }

}  // namespace kelvra
