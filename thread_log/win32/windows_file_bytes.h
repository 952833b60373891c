#pragma once
// Opening a file by its UTF-16 path and reading its bytes, with a bound, while others may read,
// write or delete it.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "log_file.h"
#include "unique_handle.h"

namespace kelvra {

// A file opened for reading by its path, with a sharing mode that denies nothing.
struct opened_file {
  // Open on a disk file; empty when the open failed or the path opens something else.
  unique_file handle;
  // The HRESULT of the reason the file could not be opened; S_OK otherwise.
  result_code failure = s_ok;
  // The path opens something other than a disk file (a device, a pipe, which may never end or
  // may wait for input): it was closed again, unread.
  bool not_a_file = false;
};

// Opens the file at path for reading. A directory cannot be opened so
// (HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)).
opened_file open_for_reading(const wchar_t* path) noexcept;

// What reading an open file found.
struct open_file_read {
  // S_OK, or the HRESULT of the reason a read failed part-way.
  result_code failure = s_ok;
  // How many bytes were handed over.
  std::uint64_t bytes = 0;
  // The read stopped at the file's end, where it then was: its size as the handle saw it at the
  // last read was bytes.
  bool at_end = false;
};

// Hands the bytes of the open disk file from where it stands to `to`, a block at a time, at most
// at_most of them however long the file is or has become, until its end or until `to` wants no
// more. Throws std::bad_alloc only.
open_file_read read_open_file(HANDLE file, std::size_t at_most, byte_consumer& to);

}  // namespace kelvra
