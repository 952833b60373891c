#include "create_component.h"

#include <new>

#include "com_agg_object.h"
#include "com_object.h"
#include "index_kelvra.h"

namespace kelvra {
namespace {

// Asks a new object (count 0, module lock taken) for iid; anything but S_OK destroys it again,
// which gives the module lock back.
template <class Object>
HRESULT HandOut(Object* object, REFIID iid, void** out) noexcept {
  if (object == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = object->QueryInterface(iid, out);
  if (hr != S_OK) delete object;
  return hr;
}

}  // namespace

HRESULT CreateComponent(IUnknown* outer, REFIID iid, void** out) noexcept {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer == nullptr) return HandOut(new (std::nothrow) CComObject<CIndexKelvra>(), iid, out);
  return HandOut(new (std::nothrow) CComAggObject<CIndexKelvra>(outer), iid, out);
}

}  // namespace kelvra
