#pragma once
// What the DLL's exported entry points answer, for the process's COM module and module object.
#include <unknwn.h>

namespace kelvra {

// DllGetClassObject: E_UNEXPECTED once the COM module has been terminated (or before it exists).
HRESULT get_process_class_object(REFCLSID clsid, REFIID iid, void** out) noexcept;

// DllCanUnloadNow: S_OK when the module's lock count is 0 (or no module lives), else S_FALSE.
HRESULT process_can_unload_now() noexcept;

}  // namespace kelvra
