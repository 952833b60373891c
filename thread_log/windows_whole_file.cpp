#include "windows_whole_file.h"

#include <windows.h>

#include <memory>

#include "unique_handle.h"

namespace kelvra {

namespace {

void close_file(HANDLE file) noexcept { CloseHandle(file); }

// Holds an open file; empty is null (an open that failed is never stored).
using unique_file = unique_handle<HANDLE, &close_file>;

// Small enough that a block and its decoded text stay in the processor's cache while they are
// decoded, large enough that the reads cost little.
constexpr DWORD read_block = 64 * 1024;

}  // namespace

bool read_whole_file(const wchar_t* path, byte_consumer& to) {
  const HANDLE opened = CreateFileW(path, GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return false;
  const unique_file file(opened);

  const std::unique_ptr<char[]> block(new char[read_block]);
  // The file is read to its end, whatever its size has become meanwhile.
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), block.get(), read_block, &got, nullptr)) return false;
    if (got == 0 || !to.take(byte_view(block.get(), got))) return true;
  }
}

}  // namespace kelvra
