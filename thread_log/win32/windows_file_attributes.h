#pragma once
// A file's attributes: its whole 64-bit size, its creation time (not its last-write time) as an
// OLE Automation date in UTC, and whether it is a directory; through the handle a file is read
// by, or through the Windows attribute query by its path for what cannot be opened as a disk
// file.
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

// The attributes of the disk file open as file, and its version as the handle sees it now, from
// the same two calls; on failure the HRESULT of the thread's last error. A handle that opened
// without FILE_FLAG_BACKUP_SEMANTICS is no directory.
HRESULT query_open_file(HANDLE file, file_attributes& out, file_version& version) noexcept;

// The version of the disk file open as file as its handle sees it now. A handle that cannot tell
// gives size 0 and time 0, the version of no file a log was read from (a log has bytes), so a
// read it ends is taken as changed.
file_version version_of(HANDLE file) noexcept;
// The same when the file's size is known already (a read that just found the file's end): its
// last-write time alone is asked. A handle that cannot tell gives time 0.
file_version version_of(HANDLE file, std::uint64_t size) noexcept;

}  // namespace kelvra
