#include "bounded_read.h"

#include <windows.h>

#include <algorithm>

#include "hresult.h"
#include "windows_file_bytes.h"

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

// Collects the bytes of a file as they are read.
class collected_bytes final : public byte_consumer {
 public:
  explicit collected_bytes(byte_text& out) noexcept : out_(out) {}
  bool take(byte_view block) override {
    out_.append(block);
    return true;
  }

 private:
  byte_text& out_;
};

}  // namespace

HRESULT read_stream_bounded(IStream* stream, std::size_t limit, byte_text& out) noexcept {
  return read_bounded(limit, out, [stream](char* into, ULONG size, ULONG& got) {
    // S_FALSE (fewer bytes than asked) is a success; the end shows as a read of nothing.
    return stream->Read(into, size, &got);
  });
}

HRESULT read_file_bounded(const wchar_t* path, std::size_t limit, byte_text& out) noexcept {
  return com_boundary([&]() -> HRESULT {
    out.clear();
    collected_bytes collected(out);
    // A device or a pipe is not read: it reads as nothing, which no log is.
    const file_read read = read_file_bytes(path, limit, collected);
    if (FAILED(read.failure)) out.clear();
    return read.failure;
  });
}

}  // namespace kelvra
