#pragma once
// Reading a thread log for the search filter from a stream or a file, through the thread log's
// bound (bounded_log_read.h): never more than one byte past the largest log, so a source of any
// size costs at most that much memory.
#include <objidl.h>

#include "bounded_log_read.h"
#include "text.h"

namespace kelvra {

// What reading a source found: S_OK or why it could not be read, and whether it holds more than
// the largest log (its bytes then stop at the limit); a failed read counts no bytes.
using source_read = bounded_read<HRESULT>;

// Reads from the stream's current position until its end or the bound. The stream's own failure
// HRESULT when a read fails; E_OUTOFMEMORY when no room can be had. A failed read leaves out
// empty, so part of a source is never taken for all of it.
source_read read_stream_bounded(IStream* stream, byte_text& out) noexcept;

// Reads the file from its start until its end or the bound, opened with a sharing mode that
// denies nothing. HRESULT_FROM_WIN32 of the reason when it cannot be opened or read.
source_read read_file_bounded(const wchar_t* path, byte_text& out) noexcept;

}  // namespace kelvra
