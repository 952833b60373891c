#include "windows_file_bytes.h"

#include <algorithm>
#include <memory>

#include "windows_file_attributes.h"

namespace kelvra {

namespace {

// Small enough that a block and its decoded text stay in the processor's cache while they are
// decoded, large enough that the reads cost little.
constexpr std::size_t read_block = 64 * 1024;

}  // namespace

opened_file open_for_reading(const wchar_t* path) noexcept {
  opened_file opened;
  const HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    opened.failure = hresult_from_last_error(GetLastError());
    return opened;
  }
  opened.handle.reset(file);
  if (GetFileType(file) != FILE_TYPE_DISK) {
    opened.handle.reset();
    opened.not_a_file = true;
  }
  return opened;
}

open_file_read read_open_file(HANDLE file, std::size_t at_most, byte_consumer& to) {
  const std::unique_ptr<char[]> block(new char[read_block]);
  open_file_read result;
  // The file is read to its end or to the bound, whichever comes first, whatever it has become
  // since its size was asked. A disk file hands over fewer bytes than asked only at its end, so
  // a short read ends the loop without one more call that finds nothing.
  while (result.bytes < at_most) {
    const DWORD wanted =
        static_cast<DWORD>(std::min<std::uint64_t>(read_block, at_most - result.bytes));
    DWORD got = 0;
    if (!ReadFile(file, block.get(), wanted, &got, nullptr)) {
      result.failure = hresult_from_last_error(GetLastError());
      return result;
    }
    result.at_end = got < wanted;
    if (got == 0) break;
    result.bytes += got;
    if (!to.take(byte_view(block.get(), got))) {
      result.at_end = false;
      break;
    }
    if (result.at_end) break;
  }
  return result;
}

}  // namespace kelvra
