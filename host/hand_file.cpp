#include "hand_file.h"

#include <utility>

#include "bstr.h"
#include "com_ptr.h"
#include "host_event_factory.h"

namespace kelvra::host {

namespace {

// The description the component left for a failed call through IIndexKelvra, if it says it
// leaves one (ISupportErrorInfo) and one is there. Takes the thread's error information.
std::optional<std::wstring> error_description(IIndexKelvra& component) {
  com_ptr<IErrorInfo> info;
  const HRESULT got = GetErrorInfo(0, info.put());
  com_ptr<ISupportErrorInfo> supports =
      com_ptr<IIndexKelvra>(&component).query<ISupportErrorInfo>();
  if (got != S_OK || !info || !supports ||
      supports->InterfaceSupportsErrorInfo(IID_IIndexKelvra) != S_OK) {
    return std::nullopt;
  }
  unique_bstr description;
  if (FAILED(info->GetDescription(description.put())) || !description) return std::nullopt;
  return std::wstring(description.get(), SysStringLen(description.get()));
}

}  // namespace

handed_file hand_file(IIndexKelvra& component, const std::wstring& path,
                      std::vector<event_property> spare) {
  handed_file handed;
  com_ptr<host_event_factory> factory = host_event_factory::create({}, std::move(spare));
  const unique_bstr full_path = make_bstr(path);
  // Error information left from an earlier call must not be taken for this one's.
  SetErrorInfo(0, nullptr);
  handed.result = component.HandleFile(full_path.get(), factory.get());
  if (FAILED(handed.result)) {
    handed.description = error_description(component);
    return handed;
  }
  for (const com_ptr<host_event>& event : factory->events()) {
    if (event->sends().empty()) continue;
    // The event was made for this call alone: its properties are taken, not copied.
    handed.properties = event->take_properties();
    handed.sent = true;
    break;
  }
  return handed;
}

}  // namespace kelvra::host
