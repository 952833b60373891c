#include "bounded_read.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "hresult.h"
#include "windows_file_bytes.h"

namespace kelvra {

namespace {

constexpr std::size_t read_piece = 64 * 1024;

// The stream's bytes from where it stands, handed to `to` a piece at a time until the stream
// ends, `to` wants no more or at_most bytes have been read.
HRESULT read_stream(IStream* stream, std::size_t at_most, byte_consumer& to) {
  const std::unique_ptr<char[]> piece(new char[read_piece]);
  for (std::size_t read = 0; read < at_most;) {
    const ULONG wanted = static_cast<ULONG>(std::min(read_piece, at_most - read));
    ULONG got = 0;
    // S_FALSE (fewer bytes than asked) is a success; the end shows as a read of nothing.
    const HRESULT hr = stream->Read(piece.get(), wanted, &got);
    got = std::min(got, wanted);
    if (FAILED(hr)) return hr;
    if (got == 0 || !to.take(byte_view(piece.get(), got))) break;
    read += got;
  }
  return S_OK;
}

// Runs a bounded read of a source into out; a failed read ends with its HRESULT and an empty out.
template <class Source>
source_read read_into(byte_text& out, Source&& read) noexcept {
  source_read result{S_OK};
  const HRESULT hr = com_boundary([&] {
    out.clear();
    collected_bytes collected(out);
    result = read_log_bounded(read, collected);
    return result.source;
  });
  if (FAILED(hr)) {
    out.clear();
    result = {hr};
  }
  return result;
}

}  // namespace

source_read read_stream_bounded(IStream* stream, byte_text& out) noexcept {
  return read_into(out, [stream](std::size_t at_most, byte_consumer& to) {
    return read_stream(stream, at_most, to);
  });
}

source_read read_file_bounded(const wchar_t* path, byte_text& out) noexcept {
  return read_into(out, [path, &out](std::size_t at_most, byte_consumer& to) -> HRESULT {
    const opened_file opened = open_for_reading(path);
    // A device or a pipe is not read: it reads as nothing, which no log is.
    if (!opened.handle) return opened.failure;
    // Room for the whole file (within the bound) at once, rather than grown and copied as the
    // blocks arrive.
    LARGE_INTEGER size;
    if (GetFileSizeEx(opened.handle.get(), &size) && size.QuadPart > 0) {
      out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size.QuadPart, at_most)));
    }
    return read_open_file(opened.handle.get(), at_most, to).failure;
  });
}

}  // namespace kelvra
