// HandleFile: one thread log in, one "Google.Desktop.File" event out, or a refusal.
#include "file_handler.h"

#include <objbase.h>
#include <oleauto.h>

#include "bstr.h"
#include "com_ptr.h"
#include "deliver_record.h"
#include "event_sink.h"
#include "host.h"
#include "hresult.h"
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
HRESULT handle_file(BSTR path, log_file& file, IDispatch* event_factory) {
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

  event_sink sink(*event.get(), path);
  const index_outcome outcome = deliver_log_file(file, sink);
  if (outcome.description != nullptr) return fail(outcome.description, outcome.result);
  if (FAILED(outcome.result)) return fail_undescribed(outcome.result);
  return outcome.result;
}

// Runs body at the COM boundary: memory running out on the way is E_OUTOFMEMORY, a failure that
// has no description.
template <class Body>
HRESULT handle_at_boundary(Body&& body) noexcept {
  bool finished = false;
  const HRESULT result = com_boundary([&] {
    const HRESULT handled = body();
    finished = true;
    return handled;
  });
  return finished ? result : fail_undescribed(result);
}

}  // namespace

HRESULT HandleFile(BSTR full_path_to_file, IDispatch* event_factory) noexcept {
  return handle_at_boundary([&] {
    // A null BSTR is the empty text. The file is named by every unit of the BSTR, so that a
    // path with a U+0000 in it is refused rather than read as the shorter path before it.
    const wchar_t* units = full_path_to_file != nullptr ? full_path_to_file : L"";
    windows_log_file file(std::wstring_view(units, SysStringLen(full_path_to_file)));
    return handle_file(full_path_to_file, file, event_factory);
  });
}

HRESULT handle_log_file(BSTR full_path_to_file, log_file& file, IDispatch* event_factory) noexcept {
  return handle_at_boundary([&] { return handle_file(full_path_to_file, file, event_factory); });
}

}  // namespace kelvra
