#include "create_search_filter.h"

#include <new>

#include "com_agg_object.h"
#include "com_object.h"
#include "hand_out_object.h"
#include "search_filter.h"

namespace kelvra {

HRESULT create_search_filter(IUnknown* outer, REFIID iid, void** out) noexcept {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer == nullptr) {
    return hand_out_new_object(new (std::nothrow) CComObject<CKelvraSearchFilter>(), iid, out);
  }
  // An aggregate's inner object gives its outer object its own IUnknown, nothing else.
  if (!InlineIsEqualGUID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  return hand_out_new_object(new (std::nothrow) CComAggObject<CKelvraSearchFilter>(outer), iid,
                             out);
}

}  // namespace kelvra
