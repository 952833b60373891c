#pragma once
// The event a component sent, as the JSON line kelvra index prints for the same file: each
// property a member in the order added, texts as strings, the date and the size as numbers.
#include <string>
#include <vector>

#include "host_event.h"

namespace kelvra::host {

// Throws std::bad_alloc only.
std::string event_json_line(const std::vector<event_property>& properties);

}  // namespace kelvra::host
