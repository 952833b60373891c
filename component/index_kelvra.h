#pragma once
// The component class: the dual interface IIndexKelvra, whose one method indexes a thread log,
// and ISupportErrorInfo. It has no state but its reference count; CComObject (standalone) or
// CComAggObject (aggregated) makes it a complete object.
#include <oaidl.h>

#include "com_co_class.h"
#include "com_object_root.h"
#include "dispatch_impl.h"
#include "sampleLib.h"

namespace kelvra {

// The locale that the type library declares and is registered for (English, United States).
inline constexpr LCID type_library_locale = 0x0409;

class CIndexKelvra : public CComObjectRootEx,
                     public CComCoClass<&CLSID_IndexKelvra>,
                     public ISupportErrorInfo,
                     public IDispatchImpl<IIndexKelvra, &IID_IIndexKelvra, &LIBID_sampleLib, 1, 0,
                                          type_library_locale> {
 public:
  // The interface map over this object, whose first entry is the object's identity.
  HRESULT query_interface(REFIID iid, void** out) noexcept;

  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) noexcept override;
  STDMETHODIMP HandleFile(BSTR full_path_to_file, IDispatch* event_factory) noexcept override;

 protected:
  CIndexKelvra() noexcept = default;
  ~CIndexKelvra() = default;
};

}  // namespace kelvra
