#pragma once
// A file's attributes through the Windows attribute query: its whole 64-bit size, its
// creation time (not its last-write time) as an OLE Automation date in UTC, and whether it is a
// directory.
#include <windows.h>

#include "log_file.h"

namespace kelvra {

// The size, creation date and directory flag held in data.
file_attributes attributes_of(const WIN32_FILE_ATTRIBUTE_DATA& data) noexcept;

// A FILETIME (UTC) as an OLE Automation date, with no conversion to local time. Whole seconds:
// the platform's conversion drops the milliseconds. 0 when it cannot be converted.
DATE ole_date_of(const FILETIME& time) noexcept;

// HRESULT_FROM_WIN32 of a last-error code. A failure that left the code at 0 gives E_FAIL, so
// it can never be taken for success.
HRESULT hresult_from_last_error(DWORD error) noexcept;

// Queries the attributes of the file at path; on failure the HRESULT of the thread's last error.
HRESULT query_file_attributes(const wchar_t* path, file_attributes& out) noexcept;

}  // namespace kelvra
