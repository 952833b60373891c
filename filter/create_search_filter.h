#pragma once
// The instance creator of the search filter class, as the object map holds it.
#include <unknwn.h>

namespace kelvra {

// A new CKelvraSearchFilter asked for iid: a standalone object when outer is null, the inner
// part of an aggregate otherwise (then only IUnknown may be asked for). E_POINTER for a null
// out, E_OUTOFMEMORY when it cannot be made; on every failure *out is null and nothing lives on.
HRESULT create_search_filter(IUnknown* outer, REFIID iid, void** out) noexcept;

}  // namespace kelvra
