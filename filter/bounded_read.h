#pragma once
// Reading a thread log for the search filter with a bound: never more than limit bytes, so a
// stream or file of any size costs at most that much memory. The filter asks for one byte more
// than the largest log it accepts, which tells it that a source is too large.
#include <objidl.h>

#include <cstddef>

#include "text.h"

namespace kelvra {

// Reads from the stream's current position until its end or limit bytes. The stream's own
// failure HRESULT when a read fails; E_OUTOFMEMORY when no room can be had.
HRESULT read_stream_bounded(IStream* stream, std::size_t limit, byte_text& out) noexcept;

// Reads the file from its start until its end or limit bytes, opened with a sharing mode that
// denies nothing. HRESULT_FROM_WIN32 of the reason when it cannot be opened or read.
HRESULT read_file_bounded(const wchar_t* path, std::size_t limit, byte_text& out) noexcept;

}  // namespace kelvra
