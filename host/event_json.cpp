/*
 * Turns an event's properties into one line of JSON, choosing by each property's variant type
 * whether its text or its number is written. The order of the properties is kept.
 */
#include "event_json.h"

#include <cstdint>

#include "index_json.h"

namespace kelvra::host {

namespace {

utf16_view utf16_of(const std::wstring& text) noexcept {
  // Relies on wchar_t being 16 bits, as on Windows; the view borrows the string's memory and
  // copies nothing.
  return utf16_view(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

}  // namespace

std::string event_json_line(const std::vector<event_property>& properties) {
  index_json_line line;
  for (const event_property& property : properties) {
    const utf16_view name = utf16_of(property.name);
    switch (property.type) {
      case VT_BSTR:
        line.add_text(name, utf16_of(property.text));
        break;
      case VT_UI4:
        line.add_size(name, static_cast<std::uint64_t>(property.number));
        break;
      default:  // VT_DATE, and any other number the event kept
        line.add_number(name, property.number);
        break;
    }
  }
  return line.finish();
}

}  // namespace kelvra::host
