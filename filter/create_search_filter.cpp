#include "create_search_filter.h"

#include <new>

#include "com_agg_object.h"
#include "com_object.h"
#include "hand_out_object.h"
#include "search_filter.h"

namespace kelvra {

HRESULT CreateSearchFilter(IUnknown* outer, REFIID iid, void** out) noexcept {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer == nullptr) {
    return HandOutNewObject(new (std::nothrow) CComObject<CKelvraSearchFilter>(), iid, out);
  }
  // An aggregate's inner object gives its outer object its own IUnknown, nothing else.
  if (!InlineIsEqualGUID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  return HandOutNewObject(new (std::nothrow) CComAggObject<CKelvraSearchFilter>(outer), iid, out);
}

}  // namespace kelvra
