#pragma once
// A recording stand-in for the host's registrar, handed to RegisterWithHost and
// UnregisterFromHost through their creator hook: it records every call with its text, reads the
// description array it is given, answers what the test planned, and counts its references.
// It stands for the host, whose memory is not the component's: its own allocations are kept
// out of any allocation-failure count in force (failing_allocations.h).
#include <oleauto.h>

#include <string>
#include <vector>

#include "com_ptr.h"
#include "dispatch_object.h"
#include "failing_allocations.h"
#include "host.h"

namespace kelvra::testing_support {

inline constexpr CLSID component_clsid = {
    0xD0FFB6DC, 0xA1B2, 0x498F, {0xB5, 0x00, 0x6E, 0xB1, 0x9A, 0x84, 0x66, 0x9C}};
inline constexpr wchar_t component_clsid_text[] = L"{D0FFB6DC-A1B2-498F-B500-6EB19A84669C}";

// What each call of the recording registrar answers; RegisterForExtension by call number.
struct registrar_answers {
  HRESULT create = S_OK;
  HRESULT declare = S_OK;
  HRESULT obtain = S_OK;
  std::vector<HRESULT> register_for_extension;  // missing entries: S_OK
  HRESULT commit = S_OK;
  HRESULT remove = S_OK;
};

class recording_registration;

class recording_registrar final : public host::dispatch_object<IHostRegistrar, IID_IHostRegistrar> {
 public:
  explicit recording_registrar(registrar_answers answers) : answers_(std::move(answers)) {}

  HRESULT STDMETHODCALLTYPE DeclareComponent(BSTR clsid, VARIANT info) noexcept override {
    const allocations_uncounted host_side;
    calls.push_back(L"DeclareComponent " + text(clsid));
    info_type = info.vt;
    if (info.vt == (VT_ARRAY | VT_VARIANT)) read_description(info.parray);
    return answers_.declare;
  }
  HRESULT STDMETHODCALLTYPE ObtainRegistration(BSTR name, IDispatch** out) noexcept override;
  HRESULT STDMETHODCALLTYPE CommitComponent() noexcept override {
    const allocations_uncounted host_side;
    calls.push_back(L"CommitComponent");
    return answers_.commit;
  }
  HRESULT STDMETHODCALLTYPE RemoveComponent(BSTR clsid) noexcept override {
    const allocations_uncounted host_side;
    calls.push_back(L"RemoveComponent " + text(clsid));
    return answers_.remove;
  }

  HRESULT register_for_extension(BSTR extension) {
    const allocations_uncounted host_side;
    calls.push_back(L"RegisterForExtension " +
                    (extension == nullptr ? std::wstring(L"(null)") : text(extension)));
    const size_t number = extension_calls++;
    return number < answers_.register_for_extension.size() ? answers_.register_for_extension[number]
                                                           : S_OK;
  }

  static std::wstring text(BSTR b) { return std::wstring(b, SysStringLen(b)); }

  void read_description(SAFEARRAY* array) {
    LONG lower = -1, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    description_lower_bound = lower;
    description_dimensions = SafeArrayGetDim(array);
    for (LONG i = lower; i <= upper; ++i) {
      VARIANT element;
      VariantInit(&element);
      SafeArrayGetElement(array, &i, &element);
      description.push_back(element.vt == VT_BSTR ? text(element.bstrVal) : L"<not a BSTR>");
      VariantClear(&element);
    }
  }

  std::vector<std::wstring> calls;
  VARTYPE info_type = VT_EMPTY;
  std::vector<std::wstring> description;
  LONG description_lower_bound = -1;
  UINT description_dimensions = 0;
  com_ptr<recording_registration> registration;  // the one handed out, if any

 private:
  registrar_answers answers_;
  size_t extension_calls = 0;
};

class recording_registration final
    : public host::dispatch_object<IHostIndexingRegistration, IID_IHostIndexingRegistration> {
 public:
  explicit recording_registration(recording_registrar* registrar) : registrar_(registrar) {}
  HRESULT STDMETHODCALLTYPE RegisterForExtension(BSTR extension) noexcept override {
    return registrar_->register_for_extension(extension);
  }

 private:
  recording_registrar* registrar_;  // outlives it: the test holds both
};

inline HRESULT recording_registrar::ObtainRegistration(BSTR name, IDispatch** out) noexcept {
  const allocations_uncounted host_side;
  calls.push_back(L"ObtainRegistration " + text(name));
  *out = nullptr;
  if (FAILED(answers_.obtain)) return answers_.obtain;
  registration.attach(new (std::nothrow) recording_registration(this));
  if (!registration) return E_OUTOFMEMORY;
  registration->AddRef();
  *out = registration.get();
  return answers_.obtain;
}

// The registrar the next creation hands out (one reference added), or the planned failure.
inline com_ptr<recording_registrar> next_registrar;
inline HRESULT next_creation = S_OK;
inline int creations = 0;

inline HRESULT CreateRecordingRegistrar(IHostRegistrar** out) noexcept {
  ++creations;
  *out = nullptr;
  if (FAILED(next_creation)) return next_creation;
  next_registrar->AddRef();
  *out = next_registrar.get();
  return S_OK;
}

inline com_ptr<recording_registrar> Prepare(const registrar_answers& answers) {
  creations = 0;
  next_creation = answers.create;
  next_registrar.attach(new recording_registrar(answers));
  return next_registrar;
}

// The calls of a registration as the registrar records them.
inline const std::wstring declare_call = std::wstring(L"DeclareComponent ") + component_clsid_text;
inline const std::wstring obtain_call = L"ObtainRegistration GoogleDesktop.IndexingRegistration";
inline const std::wstring for_null_call = L"RegisterForExtension (null)";
inline const std::wstring commit_call = L"CommitComponent";
inline const std::wstring remove_call = std::wstring(L"RemoveComponent ") + component_clsid_text;

}  // namespace kelvra::testing_support
