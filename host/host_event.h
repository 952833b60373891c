#pragma once
// The substitute host's event: it records every property added to it and every Send, and can be
// told to refuse a property, to answer Send with a chosen code, or to lack IGoogleDesktopEvent.
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com_ptr.h"
#include "dispatch_object.h"
#include "host.h"

namespace kelvra::host {

struct event_faults {
  std::wstring refused_property;  // AddProperty of this name answers add_property_result
  HRESULT add_property_result = E_FAIL;
  HRESULT send_result = S_OK;        // what Send answers: a failure, S_OK or another success
  bool lacks_desktop_event = false;  // the event answers no IGoogleDesktopEvent
};

// One property as the event keeps it.
struct event_property {
  std::wstring name;
  VARTYPE type = VT_EMPTY;
  std::wstring text;    // VT_BSTR: the whole text, its length as SysStringLen gives it
  double number = NAN;  // VT_DATE: the date; VT_UI4 and other numbers: the value
};

class host_event final : public dispatch_object<IGoogleDesktopEvent, IID_IGoogleDesktopEvent> {
 public:
  // An event made for component_clsid with schema_name (the texts MakeEvent was given). The
  // properties it accepts are copied into the spare ones, in order, while there are any (the
  // properties of an earlier event, taken from it): their texts' memory is used again.
  static com_ptr<host_event> create(std::wstring component_clsid, std::wstring schema_name,
                                    event_faults faults, std::vector<event_property> spare = {});

  // IGoogleDesktopEvent
  HRESULT STDMETHODCALLTYPE AddProperty(BSTR name, VARIANT value) noexcept override;
  HRESULT STDMETHODCALLTYPE Send(long flags) noexcept override;

  const std::wstring& component_clsid() const noexcept { return component_clsid_; }
  const std::wstring& schema_name() const noexcept { return schema_name_; }
  // The properties accepted, in the order they were added.
  const std::vector<event_property>& properties() const noexcept { return properties_; }
  // Hands the properties accepted over to the caller (a 1 MiB log's text is not copied again),
  // leaving the event with none.
  std::vector<event_property> take_properties() noexcept { return std::move(properties_); }
  // The names of the properties refused (by event_faults::refused_property).
  const std::vector<std::wstring>& refused_properties() const noexcept { return refused_; }
  // The flags of every Send call, in order; empty while the event is unsent.
  const std::vector<long>& sends() const noexcept { return sends_; }

 private:
  host_event(std::wstring component_clsid, std::wstring schema_name, event_faults faults,
             std::vector<event_property> spare);
  HRESULT query_own_interface(void** out) noexcept override;

  std::wstring component_clsid_;
  std::wstring schema_name_;
  event_faults faults_;
  std::vector<event_property> properties_;
  std::vector<event_property> spare_;
  std::size_t next_spare_ = 0;
  std::vector<std::wstring> refused_;
  std::vector<long> sends_;
};

}  // namespace kelvra::host
