#include "windows_log_file.h"

#include "windows_file_attributes.h"
#include "windows_file_bytes.h"

namespace kelvra {

namespace {

bool names_a_file(std::wstring_view path) noexcept {
  return path.find(L'\0') == std::wstring_view::npos;
}

}  // namespace

result_code windows_log_file::query_attributes(file_attributes& out) {
  if (!names_a_file(path_)) return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
  return query_file_attributes(path_.c_str(), out);
}

file_read windows_log_file::read_bytes(std::size_t at_most, byte_consumer& to) {
  if (!names_a_file(path_)) {
    file_read none;
    none.failure = HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    return none;
  }
  return read_file_bytes(path_.c_str(), at_most, to);
}

}  // namespace kelvra
