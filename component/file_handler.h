#pragma once
// The component's one operation: index one thread log, sending the host one event.
#include <oaidl.h>

#include "log_file.h"

namespace kelvra {

// Reads the dat file at full_path_to_file and sends one "Google.Desktop.File" event made by
// event_factory, or refuses the file. Failures are described through ReportError; those that
// have no description (a failed attribute query, a file that could not be opened or read
// after it, memory running out) leave the thread with no error information.
HRESULT HandleFile(BSTR full_path_to_file, IDispatch* event_factory) noexcept;

// HandleFile reading file in place of the file at full_path_to_file, which is still the "uri"
// sent: how a test changes a file between its attribute query and its read.
HRESULT handle_log_file(BSTR full_path_to_file, log_file& file, IDispatch* event_factory) noexcept;

// Sets the calling thread's COM error information (description, interface identity and the
// component's ProgID as source) and returns code, or DISP_E_EXCEPTION when code is 0.
HRESULT ReportError(const char16_t* description, REFIID iid, HRESULT code) noexcept;

}  // namespace kelvra
