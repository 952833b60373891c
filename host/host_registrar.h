#pragma once
// The substitute host's registrar: a component is declared with its description, given its
// extensions through the indexing registration it obtains, and stored in the component list
// only when it is committed; RemoveComponent takes it out of the list, or, on the registrar
// that holds an uncommitted declaration of it, withdraws that declaration alone. Every call goes through
// the call plan of the environment, which can make it answer a chosen code.
#include <atomic>
#include <optional>

#include "com_ptr.h"
#include "component_list.h"
#include "dispatch_object.h"
#include "host.h"
#include "host_call_plan.h"

namespace kelvra::host {

inline constexpr wchar_t indexing_registration_name[] = L"GoogleDesktop.IndexingRegistration";

class host_registrar final : public dispatch_object<IHostRegistrar, IID_IHostRegistrar> {
 public:
  static com_ptr<host_registrar> create(host_call_plan plan);

  // IHostRegistrar
  HRESULT STDMETHODCALLTYPE DeclareComponent(BSTR component_clsid,
                                             VARIANT component_info) noexcept override;
  HRESULT STDMETHODCALLTYPE ObtainRegistration(BSTR registration_name,
                                               IDispatch** registration) noexcept override;
  HRESULT STDMETHODCALLTYPE CommitComponent() noexcept override;
  HRESULT STDMETHODCALLTYPE RemoveComponent(BSTR component_clsid) noexcept override;

  // The indexing registration's one operation: a null text is accepted and changes nothing.
  HRESULT RegisterForExtension(BSTR extension) noexcept;

  // Registrars and indexing registrations alive in the process, for DllCanUnloadNow.
  static long live_objects() noexcept;

 private:
  explicit host_registrar(host_call_plan plan);
  ~host_registrar() override;

  host_call_plan plan_;
  std::optional<host_component> declared_;
};

}  // namespace kelvra::host
