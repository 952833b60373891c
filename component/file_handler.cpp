// HandleFile: one thread log in, one "Google.Desktop.File" event out, or a refusal.
#include "file_handler.h"

#include <objbase.h>
#include <oleauto.h>

#include "bstr.h"
#include "bstr_text_memory.h"
#include "com_ptr.h"
#include "deliver_record.h"
#include "event_sink.h"
#include "host.h"
#include "hresult.h"
#include "index_record.h"
#include "sampleLib.h"
#include "unique_handle.h"
#include "windows_log_file.h"

namespace kelvra {

namespace {

HRESULT fail(const char16_t* description, HRESULT code) noexcept {
  return ReportError(description, IID_IIndexKelvra, code);
}

// The thread's error information after a failure that has no description: none, so that a
// caller told by ISupportErrorInfo to look never reads one left behind by an earlier call.
HRESULT fail_undescribed(HRESULT code) noexcept {
  SetErrorInfo(0, nullptr);
  return code;
}

// Asks the factory for an event of the file schema, made for this component's CLSID.
HRESULT make_event(IHostEventFactory& factory, com_ptr<IDispatch>& event) {
  wchar_t clsid_text[39];
  StringFromGUID2(CLSID_IndexKelvra, clsid_text, 39);
  const unique_bstr clsid = make_bstr(std::wstring_view(clsid_text));
  const unique_bstr schema = make_bstr(std::wstring_view(L"Google.Desktop.File"));
  return factory.MakeEvent(clsid.get(), schema.get(), event.put());
}

// The steps of HandleFile. The references are declared in the order they are obtained, so
// leaving by any path releases them the other way round: event interface, event, factory.
HRESULT handle_file(BSTR path, IDispatch* event_factory) {
  com_ptr<IHostEventFactory> factory;
  // A null factory, or a query that reports success but hands out nothing, is no factory.
  if (event_factory == nullptr) return fail(u"No event factory", E_POINTER);
  const HRESULT query = event_factory->QueryInterface(IID_IHostEventFactory, factory.put_void());
  if (FAILED(query)) return fail(u"No event factory", query);
  if (!factory) return fail(u"No event factory", E_NOINTERFACE);

  com_ptr<IDispatch> made_event;
  const HRESULT made = make_event(*factory.get(), made_event);
  if (FAILED(made)) return fail(u"Unable to create event", made);

  const com_ptr<IGoogleDesktopEvent> event = made_event.query<IGoogleDesktopEvent>();
  if (!event) return fail(u"Event does not implement IGoogleDesktopEvent", E_UNEXPECTED);

  // A null BSTR is the empty text.
  windows_log_file file(path != nullptr ? path : L"");
  bstr_text_memory text;
  event_sink sink(*event.get(), path, text);
  const index_outcome outcome = deliver_record(make_index_record(file, text), sink);
  if (outcome.description != nullptr) return fail(outcome.description, outcome.result);
  if (FAILED(outcome.result)) return fail_undescribed(outcome.result);
  return outcome.result;
}

}  // namespace

HRESULT HandleFile(BSTR full_path_to_file, IDispatch* event_factory) noexcept {
  bool finished = false;
  const HRESULT result = com_boundary([&] {
    const HRESULT handled = handle_file(full_path_to_file, event_factory);
    finished = true;
    return handled;
  });
  // Memory ran out on the way, a failure that has no description.
  return finished ? result : fail_undescribed(result);
}

}  // namespace kelvra
