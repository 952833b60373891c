#include "windows_whole_file.h"

#include <windows.h>

#include <algorithm>

#include "unique_handle.h"

namespace kelvra {

namespace {

constexpr DWORD read_chunk = 64 * 1024;
// Room is made ahead only up to this size; a larger file grows the text as it is read.
constexpr LONGLONG largest_reservation = 16 * 1024 * 1024;

}  // namespace

byte_text read_whole_file(const wchar_t* path) {
  const HANDLE opened = CreateFileW(path, GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return byte_text();
  const unique_file file(opened);

  byte_text bytes;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
    // One chunk more than the size, so the last read (which finds the end) needs no new room.
    bytes.reserve(static_cast<std::size_t>(std::min(size.QuadPart, largest_reservation)) + read_chunk);
  }
  // The size is only a hint: the file is read to its end, whatever it has become meanwhile.
  for (;;) {
    const std::size_t used = bytes.size();
    bytes.resize(used + read_chunk);
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + used, read_chunk, &got, nullptr)) return byte_text();
    bytes.resize(used + got);
    if (got == 0) return bytes;
  }
}

}  // namespace kelvra
