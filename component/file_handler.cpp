// HandleFile: one thread log in, one "Google.Desktop.File" event out, or a refusal.
#include "file_handler.h"

#include <objbase.h>
#include <oleauto.h>

#include <cstdint>
#include <new>
#include <string_view>

#include "com_ptr.h"
#include "file_attributes.h"
#include "host_event_interfaces.h"
#include "hresult.h"
#include "sampleLib.h"
#include "thread_log.h"
#include "unique_handle.h"
#include "whole_file.h"

namespace kelvra {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text is handed to the host as it is");

constexpr wchar_t schema_name[] = L"Google.Desktop.File";
constexpr wchar_t text_plain[] = L"text/plain";

const wchar_t* as_wide(const char16_t* text) noexcept { return reinterpret_cast<const wchar_t*>(text); }

// A BSTR holding exactly length units of text; throws std::bad_alloc when none can be made.
unique_bstr make_bstr(const wchar_t* text, UINT length) {
  unique_bstr result(SysAllocStringLen(text, length));
  if (!result) throw std::bad_alloc();
  return result;
}

unique_bstr make_bstr(std::wstring_view text) {
  return make_bstr(text.data(), static_cast<UINT>(text.size()));
}

unique_bstr make_bstr(utf16_view text) {
  return make_bstr(as_wide(text.data()), static_cast<UINT>(text.size()));
}

// Adds one property; the caller's value and the name made here are freed right after the call,
// the host having taken its own copies.
HRESULT add_property(IGoogleDesktopEvent& event, const wchar_t* name, const unique_variant& value) {
  const unique_bstr name_text = make_bstr(std::wstring_view(name));
  return event.AddProperty(name_text.get(), *value.get());
}

HRESULT add_text_property(IGoogleDesktopEvent& event, const wchar_t* name, unique_bstr text) {
  unique_variant value;
  value->vt = VT_BSTR;
  value->bstrVal = text.release();
  return add_property(event, name, value);
}

HRESULT add_date_property(IGoogleDesktopEvent& event, const wchar_t* name, DATE date) {
  unique_variant value;
  value->vt = VT_DATE;
  value->date = date;
  return add_property(event, name, value);
}

HRESULT add_size_property(IGoogleDesktopEvent& event, const wchar_t* name, ULONG size) {
  unique_variant value;
  value->vt = VT_UI4;
  value->ulVal = size;
  return add_property(event, name, value);
}

// "uri", "last_modified_time", "format" and "native_size", stopping at the first refusal.
HRESULT add_metadata(IGoogleDesktopEvent& event, BSTR path, const file_attributes& attributes) {
  RETURN_IF_FAILED(add_text_property(event, L"uri", make_bstr(path, SysStringLen(path))));
  RETURN_IF_FAILED(add_date_property(event, L"last_modified_time", attributes.created));
  RETURN_IF_FAILED(add_text_property(event, L"format", make_bstr(std::wstring_view(text_plain))));
  RETURN_IF_FAILED(add_size_property(event, L"native_size", static_cast<ULONG>(attributes.size)));
  return S_OK;
}

HRESULT fail(const wchar_t* description, HRESULT code) noexcept {
  return ReportError(description, IID_IIndexKelvra, code);
}

HRESULT refuse_file() noexcept { return fail(as_wide(invalid_dat_file_description), E_FAIL); }

// Asks the factory for an event of the file schema, made for this component's CLSID.
HRESULT make_event(IHostEventFactory& factory, com_ptr<IDispatch>& event) {
  wchar_t clsid_text[39];
  StringFromGUID2(CLSID_IndexKelvra, clsid_text, 39);
  const unique_bstr clsid = make_bstr(std::wstring_view(clsid_text));
  const unique_bstr schema = make_bstr(std::wstring_view(schema_name));
  return factory.MakeEvent(clsid.get(), schema.get(), event.put());
}

// The steps of HandleFile. The references are declared in the order they are obtained, so
// leaving by any path releases them the other way round: event interface, event, factory.
HRESULT handle_file(BSTR path, IDispatch* event_factory) {
  com_ptr<IHostEventFactory> factory;
  // A null factory, or a query that reports success but hands out nothing, is no factory.
  if (event_factory == nullptr) return fail(L"No event factory", E_POINTER);
  const HRESULT query = event_factory->QueryInterface(IID_IHostEventFactory, factory.put_void());
  if (FAILED(query)) return fail(L"No event factory", query);
  if (!factory) return fail(L"No event factory", E_NOINTERFACE);

  com_ptr<IDispatch> made_event;
  const HRESULT made = make_event(*factory.get(), made_event);
  if (FAILED(made)) return fail(L"Unable to create event", made);

  const com_ptr<IGoogleDesktopEvent> event = made_event.query<IGoogleDesktopEvent>(IID_IGoogleDesktopEvent);
  if (!event) return fail(L"Event does not implement IGoogleDesktopEvent", E_UNEXPECTED);

  // A null BSTR is the empty text.
  const wchar_t* const file_name = path != nullptr ? path : L"";
  file_attributes attributes;
  // A failed attribute query is returned as it is, with no description.
  RETURN_IF_FAILED(query_file_attributes(file_name, attributes));
  if (attributes.size > max_dat_file_size) return refuse_file();

  // A refused property does not end the call: the file is still read and examined, and a file
  // that is no thread log is refused as such rather than for the property.
  HRESULT pending = add_metadata(*event.get(), path, attributes);

  // The file's bytes are freed as soon as they are decoded.
  const thread_log log = read_thread_log(read_whole_file(file_name));
  if (log.refusal == thread_log_refusal::not_japanese) return refuse_file();

  if (SUCCEEDED(pending)) pending = add_text_property(*event.get(), L"content", make_bstr(log.content()));
  if (log.refusal != thread_log_refusal::none) return refuse_file();
  if (FAILED(pending)) return fail(L"AddProperty failed", pending);

  const HRESULT title = add_text_property(*event.get(), L"title", make_bstr(log.title()));
  if (FAILED(title)) return fail(L"AddProperty failed", title);

  const HRESULT sent = event->Send(1);
  if (FAILED(sent)) return fail(L"Send failed", sent);
  return sent;
}

}  // namespace

HRESULT HandleFile(BSTR full_path_to_file, IDispatch* event_factory) noexcept {
  return com_boundary([&] { return handle_file(full_path_to_file, event_factory); });
}

}  // namespace kelvra
