/*
 * Takes a component from declaration to the stored list. DeclareComponent fills declared_, the
 * object from ObtainRegistration adds extensions to it through RegisterForExtension, and
 * CommitComponent writes it out and empties declared_. Without a declaration the last three answer
 * E_UNEXPECTED. Each of these calls asks plan_ first, apart from a null check on the out pointer,
 * so a planned failure changes nothing.
 */
#include "host_registrar.h"

#include <oleauto.h>

#include <new>
#include <string>

#include "hresult.h"

namespace kelvra::host {
namespace {

std::atomic<long> live{0};

// Takes the length from the BSTR itself, so embedded nulls are kept and a null BSTR gives an empty
// text.
std::wstring text_of(BSTR text) { return std::wstring(text, SysStringLen(text)); }

// The description array: six VT_BSTR elements, "Title", title, "Description", description,
// "Icon", icon. E_INVALIDARG for anything else.
HRESULT read_description(const VARIANT& info, host_component& component) {
  RETURN_HR_IF(E_INVALIDARG, info.vt != (VT_ARRAY | VT_VARIANT) || info.parray == nullptr);
  SAFEARRAY* array = info.parray;
  LONG lower = 0;
  LONG upper = -1;
  RETURN_HR_IF(E_INVALIDARG, SafeArrayGetDim(array) != 1);
  RETURN_IF_FAILED(SafeArrayGetLBound(array, 1, &lower));
  RETURN_IF_FAILED(SafeArrayGetUBound(array, 1, &upper));
  // Counts elements rather than assuming a lower bound of 0: bounds 0 to 5 and 1 to 6 both give 6
  // and are accepted.
  RETURN_HR_IF(E_INVALIDARG, upper - lower + 1 != 6);
  static constexpr const wchar_t* names[] = {L"Title", L"Description", L"Icon"};
  std::wstring* const fields[] = {&component.title, &component.description, &component.icon};
  for (LONG pair = 0; pair < 3; ++pair) {
    std::wstring texts[2];
    for (LONG half = 0; half < 2; ++half) {
      // Names and texts alternate: with lower 0, pair 1 and half 1 give index 3, the text that
      // follows "Description".
      LONG index = lower + pair * 2 + half;
      VARIANT element;
      VariantInit(&element);
      RETURN_IF_FAILED(SafeArrayGetElement(array, &index, &element));
      const bool is_text = element.vt == VT_BSTR;
      if (is_text) texts[half] = text_of(element.bstrVal);
      // SafeArrayGetElement hands out a copy that this function owns, so it is cleared before the
      // type check below can return.
      VariantClear(&element);
      RETURN_HR_IF(E_INVALIDARG, !is_text);
    }
    // The names must match exactly and in this order; swapping the title and icon pairs is
    // refused.
    RETURN_HR_IF(E_INVALIDARG, texts[0] != names[pair]);
    *fields[pair] = std::move(texts[1]);
  }
  return S_OK;
}

// What ObtainRegistration hands out: it passes each extension on to its registrar.
class indexing_registration final
    : public dispatch_object<IHostIndexingRegistration, IID_IHostIndexingRegistration> {
 public:
  explicit indexing_registration(com_ptr<host_registrar> registrar) noexcept
      : registrar_(std::move(registrar)) {
    ++live;
  }
  HRESULT STDMETHODCALLTYPE RegisterForExtension(BSTR extension) noexcept override {
    return registrar_->RegisterForExtension(extension);
  }

 private:
  ~indexing_registration() override { --live; }
  // Keeps the registrar, and with it the pending declaration, alive after the caller has released
  // its own pointer to it. The registrar holds no reference back, so there is no cycle.
  com_ptr<host_registrar> registrar_;
};

}  // namespace

host_registrar::host_registrar(host_call_plan plan) : plan_(std::move(plan)) { ++live; }
host_registrar::~host_registrar() { --live; }

long host_registrar::live_objects() noexcept { return live.load(); }

com_ptr<host_registrar> host_registrar::create(host_call_plan plan) {
  com_ptr<host_registrar> registrar;
  registrar.attach(new host_registrar(std::move(plan)));
  return registrar;
}

HRESULT host_registrar::DeclareComponent(BSTR component_clsid, VARIANT component_info) noexcept {
  return com_boundary([&]() -> HRESULT {
    RETURN_IF_FAILED(plan_.call(L"DeclareComponent", component_clsid));
    RETURN_HR_IF(E_INVALIDARG, SysStringLen(component_clsid) == 0);
    host_component component;
    component.clsid = text_of(component_clsid);
    RETURN_IF_FAILED(read_description(component_info, component));
    // Replaces any earlier uncommitted declaration, along with its extensions. The description is
    // read into a local first, so a refused one leaves the earlier declaration as it was.
    declared_ = std::move(component);
    return S_OK;
  });
}

HRESULT host_registrar::ObtainRegistration(BSTR registration_name,
                                           IDispatch** registration) noexcept {
  return com_boundary([&]() -> HRESULT {
    RETURN_HR_IF(E_POINTER, registration == nullptr);
    *registration = nullptr;
    RETURN_IF_FAILED(plan_.call(L"ObtainRegistration", registration_name));
    RETURN_HR_IF(E_INVALIDARG, text_of(registration_name) != indexing_registration_name);
    RETURN_HR_IF(E_UNEXPECTED, !declared_);
    // com_boundary turns std::bad_alloc into E_OUTOFMEMORY.
    // NOLINTNEXTLINE(bugprone-unhandled-exception-at-new)
    auto* made = new indexing_registration(com_ptr<host_registrar>(this));
    *registration = made;
    return S_OK;
  });
}

HRESULT host_registrar::RegisterForExtension(BSTR extension) noexcept {
  return com_boundary([&]() -> HRESULT {
    RETURN_IF_FAILED(plan_.call(L"RegisterForExtension", extension));
    RETURN_HR_IF(E_UNEXPECTED, !declared_);
    if (SysStringLen(extension) != 0) declared_->extensions.push_back(text_of(extension));
    return S_OK;
  });
}

HRESULT host_registrar::CommitComponent() noexcept {
  return com_boundary([&]() -> HRESULT {
    // The code is kept because a planned success other than S_OK, such as S_FALSE, is returned to
    // the caller, but only once the component has really been stored.
    const HRESULT planned = plan_.call(L"CommitComponent", nullptr);
    RETURN_IF_FAILED(planned);
    RETURN_HR_IF(E_UNEXPECTED, !declared_);
    // If storing fails, declared_ is still set, so the commit can be tried again.
    RETURN_IF_FAILED(store_component(*declared_));
    declared_.reset();
    return planned;
  });
}

HRESULT host_registrar::RemoveComponent(BSTR component_clsid) noexcept {
  return com_boundary([&]() -> HRESULT {
    RETURN_IF_FAILED(plan_.call(L"RemoveComponent", component_clsid));
    const std::wstring clsid = text_of(component_clsid);
    // On the registrar that declared it, the call withdraws the declaration that was not
    // committed: an entry committed before, by an earlier registration, stays in the list.
    if (declared_ && declared_->clsid == clsid) {
      // With the declaration gone, a second call with the same CLSID goes on to the stored list.
      declared_.reset();
      return S_OK;
    }
    return remove_component(clsid);
  });
}

}  // namespace kelvra::host
