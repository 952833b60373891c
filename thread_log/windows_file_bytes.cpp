#include "windows_file_bytes.h"

#include <windows.h>

#include <algorithm>

#include "unique_handle.h"
#include "windows_file_attributes.h"

namespace kelvra {

namespace {

constexpr std::size_t read_chunk = 64 * 1024;

file_bytes failed_read(DWORD error) {
  file_bytes result;
  result.failure = hresult_from_last_error(error);
  return result;
}

}  // namespace

file_bytes read_file_bytes(const wchar_t* path, std::size_t at_most) {
  const HANDLE opened = CreateFileW(path, GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return failed_read(GetLastError());
  const unique_file file(opened);

  file_bytes result;
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    result.not_a_file = true;
    return result;
  }
  byte_text& bytes = result.bytes;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
    // Room for what the file holds now and one chunk more, so that the last read (which finds
    // the end) needs no new room; never more than the bound.
    const auto expected = static_cast<unsigned long long>(size.QuadPart) + read_chunk;
    bytes.reserve(static_cast<std::size_t>(std::min<unsigned long long>(expected, at_most)));
  }
  // The size is only a hint: the file is read to its end or to the bound, whichever comes first,
  // whatever it has become meanwhile.
  while (bytes.size() < at_most) {
    const std::size_t used = bytes.size();
    const std::size_t wanted = std::min(read_chunk, at_most - used);
    bytes.resize(used + wanted);
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + used, static_cast<DWORD>(wanted), &got, nullptr)) {
      return failed_read(GetLastError());
    }
    bytes.resize(used + got);
    if (got == 0) break;
  }
  return result;
}

}  // namespace kelvra
