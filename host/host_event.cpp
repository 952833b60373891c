#include "host_event.h"

#include <oleauto.h>

#include <new>
#include <utility>

namespace kelvra::host {

namespace {

// The length comes from the BSTR, so embedded nulls are kept, and a null BSTR counts as length 0.
std::wstring text_of(BSTR text) { return std::wstring(text, SysStringLen(text)); }

// A property's value as the event keeps it, its text or its value as a number, written over
// property (whose texts keep their room, so that a text of a size seen before is copied into
// memory already in use rather than into new pages).
void copy_property(BSTR name, const VARIANT& value, event_property& property) {
  property.name.assign(name, SysStringLen(name));
  property.type = value.vt;
  property.text.clear();
  property.number = NAN;
  switch (value.vt) {
    case VT_BSTR:
      property.text.assign(value.bstrVal, SysStringLen(value.bstrVal));
      break;
    case VT_DATE:
      property.number = value.date;
      break;
    case VT_UI4:
      property.number = value.ulVal;
      break;
    default: {
      VARIANT number;
      VariantInit(&number);
      if (SUCCEEDED(VariantChangeType(&number, const_cast<VARIANT*>(&value), 0, VT_R8)))
        property.number = number.dblVal;
      VariantClear(&number);
    }
  }
}

}  // namespace

host_event::host_event(std::wstring component_clsid, std::wstring schema_name, event_faults faults,
                       std::vector<event_property> spare)
    : component_clsid_(std::move(component_clsid)),
      schema_name_(std::move(schema_name)),
      faults_(std::move(faults)),
      spare_(std::move(spare)) {}

com_ptr<host_event> host_event::create(std::wstring component_clsid, std::wstring schema_name,
                                       event_faults faults, std::vector<event_property> spare) {
  com_ptr<host_event> event;
  event.attach(new host_event(std::move(component_clsid), std::move(schema_name), std::move(faults),
                              std::move(spare)));
  return event;
}

HRESULT host_event::query_own_interface(void** out) noexcept {
  if (faults_.lacks_desktop_event) return E_NOINTERFACE;
  return dispatch_object::query_own_interface(out);
}

HRESULT host_event::AddProperty(BSTR name, VARIANT value) noexcept {
  try {
    if (!faults_.refused_property.empty() && text_of(name) == faults_.refused_property) {
      refused_.push_back(text_of(name));
      return faults_.add_property_result;
    }
    // The k-th property is copied into the k-th spare one, which held the k-th property of an
    // earlier event: a log's text goes where the last log's text went.
    event_property property;
    if (next_spare_ < spare_.size()) property = std::move(spare_[next_spare_++]);
    copy_property(name, value, property);
    properties_.push_back(std::move(property));
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT host_event::Send(long flags) noexcept {
  try {
    // The flags are recorded before the answer is chosen, so a Send told to fail still appears in
    // sends().
    sends_.push_back(flags);
    return faults_.send_result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace kelvra::host
