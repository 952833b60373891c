#include "windows_file_bytes.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "unique_handle.h"
#include "windows_file_attributes.h"

namespace kelvra {

namespace {

// Small enough that a block and its decoded text stay in the processor's cache while they are
// decoded, large enough that the reads cost little.
constexpr std::size_t read_block = 64 * 1024;

file_read failed_read(DWORD error) {
  file_read result;
  result.failure = hresult_from_last_error(error);
  return result;
}

// The file as its handle sees it now; all zero when the handle cannot tell, which compares
// equal before and after and leaves the lengths to show a change.
file_version version_of(HANDLE file) noexcept {
  file_version version;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return version;
  version.size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  version.last_write =
      static_cast<std::int64_t>((std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                                information.ftLastWriteTime.dwLowDateTime);
  return version;
}

}  // namespace

file_read read_file_bytes(const wchar_t* path, std::size_t at_most, byte_consumer& to) {
  const HANDLE opened =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return failed_read(GetLastError());
  const unique_file file(opened);

  file_read result;
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    result.not_a_file = true;
    return result;
  }
  const std::unique_ptr<char[]> block(new char[read_block]);
  result.before = version_of(file.get());
  // The file is read to its end or to the bound, whichever comes first, whatever it has become
  // since its size was asked.
  for (std::size_t read = 0; read < at_most;) {
    const DWORD wanted = static_cast<DWORD>(std::min(read_block, at_most - read));
    DWORD got = 0;
    if (!ReadFile(file.get(), block.get(), wanted, &got, nullptr))
      return failed_read(GetLastError());
    if (got == 0 || !to.take(byte_view(block.get(), got))) break;
    read += got;
  }
  result.after = version_of(file.get());
  return result;
}

}  // namespace kelvra
