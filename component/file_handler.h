#pragma once
// The component's one operation: index one thread log, sending the host one event.
#include <oaidl.h>

namespace kelvra {

// Reads the dat file at full_path_to_file and sends one "Google.Desktop.File" event made by
// event_factory, or refuses the file; failures are described through ReportError.
HRESULT HandleFile(BSTR full_path_to_file, IDispatch* event_factory) noexcept;

// Sets the calling thread's COM error information (description, interface identity and the
// component's ProgID as source) and returns code, or DISP_E_EXCEPTION when code is 0.
HRESULT ReportError(const wchar_t* description, REFIID iid, HRESULT code) noexcept;

}  // namespace kelvra
