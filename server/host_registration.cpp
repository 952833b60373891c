#include "host_registration.h"

#include <objbase.h>
#include <oleauto.h>

#include "com_ptr.h"
#include "hresult.h"
#include "unique_handle.h"

namespace kelvra {
namespace {

constexpr wchar_t registration_name[] = L"GoogleDesktop.IndexingRegistration";
constexpr LONG description_size = 6;

// The CLSID as 38 units of text, in a BSTR.
unique_bstr clsid_text(REFCLSID clsid) noexcept {
  wchar_t text[39];
  StringFromGUID2(clsid, text, 39);
  return unique_bstr(SysAllocString(text));
}

// The description array, locked while it is filled and until it is destroyed.
class description_array {
 public:
  description_array() noexcept {
    SAFEARRAYBOUND bound{static_cast<ULONG>(description_size), 0};
    array_.reset(SafeArrayCreate(VT_VARIANT, 1, &bound));
    if (array_ && FAILED(SafeArrayLock(array_.get()))) array_.reset();
  }
  description_array(const description_array&) = delete;
  description_array& operator=(const description_array&) = delete;
  ~description_array() {
    if (array_) SafeArrayUnlock(array_.get());
  }

  SAFEARRAY* get() const noexcept { return array_.get(); }

  // Element index becomes a VT_BSTR copy of text; false when the text or its copy into the
  // element cannot be allocated. A failed copy leaves the element without its text, and the
  // host would be given a description with a text missing.
  bool put(LONG index, const wchar_t* text) noexcept {
    unique_variant element;
    element->vt = VT_BSTR;
    element->bstrVal = SysAllocString(text);
    if (element->bstrVal == nullptr) return false;
    return SUCCEEDED(
        VariantCopyInd(&static_cast<VARIANT*>(array_.get()->pvData)[index], element.get()));
  }

 private:
  unique_safearray array_;
};

// Whether every element of a copy of the description array holds its text. The platform may
// report a copy as made although the text of an element could not be allocated (Wine's
// SafeArrayCopy does), which would give the host a description with a text missing.
bool holds_every_text(const SAFEARRAY* copy) noexcept {
  const VARIANT* elements = static_cast<const VARIANT*>(copy->pvData);
  for (LONG i = 0; i < description_size; ++i) {
    if (elements[i].vt != VT_BSTR || elements[i].bstrVal == nullptr) return false;
  }
  return true;
}

}  // namespace

HRESULT create_host_registrar(IHostRegistrar** registrar) noexcept {
  return CoCreateInstance(CLSID_HostRegistrar, nullptr,
                          CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                          IID_IHostRegistrar, reinterpret_cast<void**>(registrar));
}

HRESULT RegisterWithHost(REFCLSID clsid, const wchar_t* title, const wchar_t* description,
                         const wchar_t* icon, std::int32_t extension_count,
                         const wchar_t* const* extensions,
                         host_registrar_creator create_registrar) noexcept {
  RETURN_HR_IF(E_POINTER, title == nullptr || description == nullptr || icon == nullptr);
  for (std::int32_t i = 0; i < extension_count; ++i) {
    RETURN_HR_IF(E_POINTER, extensions == nullptr || extensions[i] == nullptr);
  }

  // Declared in the reverse of their release order: the registrar goes last.
  com_ptr<IHostRegistrar> registrar;
  RETURN_IF_FAILED(create_registrar(registrar.put()));
  RETURN_HR_IF(E_POINTER, !registrar);

  description_array array;
  RETURN_HR_IF(E_OUTOFMEMORY, array.get() == nullptr);
  const wchar_t* const texts[description_size] = {L"Title",    title,   L"Description",
                                                  description, L"Icon", icon};
  for (LONG i = 0; i < description_size; ++i) {
    RETURN_HR_IF(E_OUTOFMEMORY, !array.put(i, texts[i]));
  }
  const unique_bstr component_clsid = clsid_text(clsid);
  RETURN_HR_IF(E_OUTOFMEMORY, !component_clsid);
  unique_variant component_info;
  RETURN_HR_IF(E_OUTOFMEMORY, FAILED(SafeArrayCopy(array.get(), &component_info->parray)));
  component_info->vt = VT_ARRAY | VT_VARIANT;
  RETURN_HR_IF(E_OUTOFMEMORY, !holds_every_text(component_info->parray));

  RETURN_IF_FAILED(registrar->DeclareComponent(component_clsid.get(), *component_info.get()));

  com_ptr<IDispatch> registration;
  const unique_bstr name(SysAllocString(registration_name));
  RETURN_HR_IF(E_OUTOFMEMORY, !name);

  // Every failure from here on withdraws the declaration, whose removal is not looked at.
  const auto withdraw = [&](HRESULT failure) {
    registrar->RemoveComponent(component_clsid.get());
    return failure;
  };
  HRESULT result = registrar->ObtainRegistration(name.get(), registration.put());
  if (FAILED(result)) return withdraw(result);
  if (!registration) return withdraw(E_POINTER);
  // The registration is used as it comes: its table is that of IHostIndexingRegistration.
  IHostIndexingRegistration* indexing =
      reinterpret_cast<IHostIndexingRegistration*>(registration.get());
  result = indexing->RegisterForExtension(nullptr);
  if (FAILED(result)) return withdraw(result);
  for (std::int32_t i = 0; i < extension_count; ++i) {
    const unique_bstr extension(SysAllocString(extensions[i]));
    RETURN_HR_IF(E_OUTOFMEMORY, !extension);
    result = indexing->RegisterForExtension(extension.get());
    if (FAILED(result)) return withdraw(result);
  }
  result = registrar->CommitComponent();
  if (FAILED(result)) return withdraw(result);
  return result;
}

HRESULT UnregisterFromHost(REFCLSID clsid, host_registrar_creator create_registrar) noexcept {
  com_ptr<IHostRegistrar> registrar;
  RETURN_IF_FAILED(create_registrar(registrar.put()));
  RETURN_HR_IF(E_POINTER, !registrar);
  const unique_bstr component_clsid = clsid_text(clsid);
  RETURN_HR_IF(E_OUTOFMEMORY, !component_clsid);
  return registrar->RemoveComponent(component_clsid.get());
}

}  // namespace kelvra
