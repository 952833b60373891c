/*
 * Builds the component on the heap, alone or aggregated, and passes it on to be handed out.
 */
#include "create_component.h"

#include <new>

#include "com_agg_object.h"
#include "com_object.h"
#include "hand_out_object.h"
#include "index_kelvra.h"

namespace kelvra {

HRESULT CreateComponent(IUnknown* outer, REFIID iid, void** out) noexcept {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // With nothrow, failed allocation reaches hand_out_new_object as null, not as an exception.
  if (outer == nullptr)
    return hand_out_new_object(new (std::nothrow) CComObject<CIndexKelvra>(), iid, out);
  return hand_out_new_object(new (std::nothrow) CComAggObject<CIndexKelvra>(outer), iid, out);
}

}  // namespace kelvra
