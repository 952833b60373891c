#include "event_sink.h"

#include <oleauto.h>

#include "bstr.h"

namespace kelvra {

result_code event_sink::add_property(std::u16string_view name, const property_value& value) {
  unique_variant variant;
  switch (value.type) {
    case property_value::kind::path_as_given:
      variant->vt = VT_BSTR;
      variant->bstrVal = make_bstr(std::wstring_view(path_, SysStringLen(path_))).release();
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
  return add_variant(name, *variant.get());
}

result_code event_sink::add_content(std::u16string_view name, utf16_view content) {
  // The content is all the memory holds, so its BSTR is the content; it stays the memory's.
  if (text_.get() != nullptr) {
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_BSTR;
    variant.bstrVal = text_.get();
    return add_variant(name, variant);
  }
  // A log whose text was never decoded (no room was made for it) is empty.
  unique_variant variant;
  variant->vt = VT_BSTR;
  variant->bstrVal = make_bstr(content).release();
  return add_variant(name, *variant.get());
}

result_code event_sink::add_variant(std::u16string_view name, const VARIANT& value) {
  // The host takes its own copies: the name and the value are freed, or reused, when this
  // returns.
  const unique_bstr name_text = make_bstr(name);
  return event_.AddProperty(name_text.get(), value);
}

result_code event_sink::send() { return event_.Send(1); }

}  // namespace kelvra
