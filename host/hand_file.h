#pragma once
// Handing one file to an indexing component as the host does: HandleFile with the file's full
// path and an event factory of the host's own, then what came back: the event the component
// sent, or its HRESULT and the description it left as the thread's error information.
#include <optional>
#include <string>
#include <vector>

#include "host_event.h"
#include "sampleLib.h"

namespace kelvra::host {

struct handed_file {
  HRESULT result = S_OK;
  // The error information's description after a failure, when the component left one.
  std::optional<std::wstring> description;
  // The properties of the event sent, in the order added; none when no event was sent.
  std::vector<event_property> properties;
  bool sent = false;

  // HandleFile succeeded and an event was sent.
  bool indexed() const noexcept { return SUCCEEDED(result) && sent; }
};

// Calls HandleFile(path, a new host_event_factory) on component. The properties of the event
// are copied into spare (the properties of an earlier handed_file, taken from it), so that a
// caller handing over file after file copies each log's text into memory already in use.
// Throws std::bad_alloc only.
handed_file hand_file(IIndexKelvra& component, const std::wstring& path,
                      std::vector<event_property> spare = {});

}  // namespace kelvra::host
