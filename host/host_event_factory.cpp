/*
 * Hands out recording events through MakeEvent and keeps a reference to each, so that events() can
 * return them after the caller has released its own. The faults passed to create decide whether
 * the interface query and MakeEvent succeed, fail, or succeed with nothing handed out. MakeEvent
 * and events() share the list under one lock.
 */
#include "host_event_factory.h"

#include <oleauto.h>

#include <new>
#include <utility>

namespace kelvra::host {

host_event_factory::host_event_factory(factory_faults faults, std::vector<event_property> spare)
    : faults_(std::move(faults)), spare_(std::move(spare)) {}

com_ptr<host_event_factory> host_event_factory::create(factory_faults faults,
                                                       std::vector<event_property> spare) {
  com_ptr<host_event_factory> factory;
  factory.attach(new host_event_factory(std::move(faults), std::move(spare)));
  return factory;
}

HRESULT host_event_factory::query_own_interface(void** out) noexcept {
  if (FAILED(faults_.factory_query_result)) return faults_.factory_query_result;
  if (faults_.factory_query_hands_out_none) return S_OK;
  return dispatch_object::query_own_interface(out);
}

HRESULT host_event_factory::MakeEvent(BSTR component_clsid, BSTR schema_name,
                                      IDispatch** event) noexcept {
  if (event == nullptr) return E_POINTER;
  *event = nullptr;
  const bool fails = FAILED(faults_.make_event_result);
  // A planned failure returns here with *event null, unless the plan also wants an event: then one
  // is made and recorded, and the failure code goes out with it at the end.
  if (fails && !faults_.failed_make_event_hands_out_event) return faults_.make_event_result;
  if (!fails && faults_.make_event_hands_out_none) return S_OK;
  try {
    com_ptr<host_event> made;
    {
      const std::lock_guard<std::mutex> hold(events_lock_);
      made = host_event::create(std::wstring(component_clsid, SysStringLen(component_clsid)),
                                std::wstring(schema_name, SysStringLen(schema_name)), faults_.event,
                                std::move(spare_));
      // A moved-from vector has no promised content, so it is cleared: events after the first get
      // no spares.
      spare_.clear();
      events_.push_back(made);
    }
    *event = made.detach();
    return faults_.make_event_result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

std::vector<com_ptr<host_event>> host_event_factory::events() const {
  const std::lock_guard<std::mutex> hold(events_lock_);
  return events_;
}

}  // namespace kelvra::host
