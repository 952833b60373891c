#pragma once
// The host's event as the place an indexed thread log's properties go: each property becomes
// one AddProperty call, its name and value freed right after it, and the event is sent with
// Send(1).
#include <oaidl.h>

#include "bstr_text_memory.h"
#include "host.h"
#include "property_sink.h"

namespace kelvra {

class event_sink final : public property_sink {
 public:
  // path is the BSTR HandleFile was given, sent as "uri" exactly as it is; text is where the
  // log is decoded, whose BSTR is sent as "content" and freed after it. All must outlive the
  // sink.
  event_sink(IGoogleDesktopEvent& event, BSTR path, bstr_text_memory& text) noexcept
      : event_(event), path_(path), text_(text) {}

  result_code add_property(std::u16string_view name, const property_value& value) override;
  result_code send() override;

 private:
  IGoogleDesktopEvent& event_;
  BSTR path_;
  bstr_text_memory& text_;
};

}  // namespace kelvra
