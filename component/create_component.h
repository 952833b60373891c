#pragma once
// The instance creator of CIndexKelvra, as the object map holds it: a plain object when outer
// is null, the inner part of an aggregate otherwise. The class object has already refused an
// outer object combined with any interface other than IUnknown.
#include <unknwn.h>

namespace kelvra {

HRESULT CreateComponent(IUnknown* outer, REFIID iid, void** out) noexcept;

}  // namespace kelvra
