#pragma once
// The substitute host's event factory: it makes recording events (host_event) and keeps a
// reference to each so that they can be examined after the component has let them go. It can be
// told to fail at each step the component depends on.
#include <mutex>
#include <vector>

#include "com_ptr.h"
#include "dispatch_object.h"
#include "host_event.h"
#include "host.h"

namespace kelvra::host {

struct factory_faults {
  HRESULT factory_query_result = S_OK;        // a failure: the query for IHostEventFactory fails
  bool factory_query_hands_out_none = false;  // the query answers S_OK but hands out nothing
  HRESULT make_event_result = S_OK;           // a failure: MakeEvent fails with it
  bool failed_make_event_hands_out_event = false;  // ... and hands out an event all the same
  bool make_event_hands_out_none = false;          // MakeEvent answers S_OK but hands out no event
  event_faults event;                              // for every event made
};

class host_event_factory final : public dispatch_object<IHostEventFactory, IID_IHostEventFactory> {
 public:
  // The first event made gets spare as its spare properties (host_event::create).
  static com_ptr<host_event_factory> create(factory_faults faults = {},
                                            std::vector<event_property> spare = {});

  // IHostEventFactory
  HRESULT STDMETHODCALLTYPE MakeEvent(BSTR component_clsid, BSTR schema_name,
                                      IDispatch** event) noexcept override;

  // Every event made so far, in order. Each holds one reference of the factory's.
  std::vector<com_ptr<host_event>> events() const;

 private:
  host_event_factory(factory_faults faults, std::vector<event_property> spare);
  HRESULT query_own_interface(void** out) noexcept override;

  factory_faults faults_;
  mutable std::mutex events_lock_;
  std::vector<com_ptr<host_event>> events_;
  std::vector<event_property> spare_;
};

}  // namespace kelvra::host
