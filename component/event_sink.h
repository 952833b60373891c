#pragma once
// The host's event as the place an indexed thread log's properties go: each property becomes
// one AddProperty call, its name and value freed right after it, and the event is sent with
// Send(1). The log's text is decoded straight into the BSTR that becomes "content", which the
// sink keeps, so the text reaches the host without a copy.
#include <oaidl.h>

#include "bstr_text_memory.h"
#include "host.h"
#include "property_sink.h"
#include "unique_handle.h"

namespace kelvra {

class event_sink final : public property_sink {
 public:
  // path is the BSTR HandleFile was given, sent as "uri" exactly as it is. Both must outlive
  // the sink.
  event_sink(IGoogleDesktopEvent& event, BSTR path) noexcept : event_(event), path_(path) {}

  result_code add_property(std::u16string_view name, const property_value& value) override;
  result_code send() override;

  text_memory* content_memory() noexcept override { return &text_; }
  // Sends the BSTR of the memory as it is; the memory keeps it.
  result_code add_content(std::u16string_view name, utf16_view content) override;

 private:
  // One AddProperty call: value as the property name.
  result_code add_variant(std::u16string_view name, const VARIANT& value);

  IGoogleDesktopEvent& event_;
  BSTR path_;
  bstr_text_memory text_;
};

}  // namespace kelvra
