#include "bounded_read.h"

#include <windows.h>

#include <algorithm>

#include "hresult.h"
#include "unique_handle.h"

namespace kelvra {

namespace {

constexpr std::size_t read_piece = 64 * 1024;

// Calls read_some(into, size, got) until it reads nothing or limit bytes are in out; a failed
// read ends with its HRESULT and an empty out, so part of a source is never taken for all of it.
template <class ReadSome>
HRESULT read_bounded(std::size_t limit, byte_text& out, ReadSome read_some) noexcept {
  return com_boundary([&]() -> HRESULT {
    out.clear();
    while (out.size() < limit) {
      const std::size_t used = out.size();
      const ULONG wanted = static_cast<ULONG>(std::min(read_piece, limit - used));
      out.resize(used + wanted);
      ULONG got = 0;
      const HRESULT hr = read_some(out.data() + used, wanted, got);
      out.resize(used + std::min(got, wanted));
      if (FAILED(hr)) {
        out.clear();
        return hr;
      }
      if (got == 0) break;
    }
    return S_OK;
  });
}

HRESULT last_error_result() noexcept {
  const DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

}  // namespace

HRESULT read_stream_bounded(IStream* stream, std::size_t limit, byte_text& out) noexcept {
  return read_bounded(limit, out, [stream](char* into, ULONG size, ULONG& got) {
    // S_FALSE (fewer bytes than asked) is a success; the end shows as a read of nothing.
    return stream->Read(into, size, &got);
  });
}

HRESULT read_file_bounded(const wchar_t* path, std::size_t limit, byte_text& out) noexcept {
  const HANDLE opened = CreateFileW(path, GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return last_error_result();
  const unique_file file(opened);
  return read_bounded(limit, out, [&file](char* into, ULONG size, ULONG& got) -> HRESULT {
    DWORD read = 0;
    const BOOL ok = ReadFile(file.get(), into, size, &read, nullptr);
    got = read;
    return ok ? S_OK : last_error_result();
  });
}

}  // namespace kelvra
