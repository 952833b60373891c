#pragma once
// CIndexKelvra's registry update in the object map: the class script (REGISTRY 102) of the
// file that carries it, in register or unregister mode, with no extra replacements.
#include <windows.h>

namespace kelvra {

HRESULT update_index_kelvra_registry(bool registering) noexcept;

}  // namespace kelvra
