/*
 * Turns one Windows attribute query into a file_attributes: query_file_attributes fetches the raw
 * data, attributes_of converts it with ole_date_of, and a failed query leaves out untouched and
 * returns through hresult_from_last_error.
 */
#include "windows_file_attributes.h"

#include <oleauto.h>

namespace kelvra {

file_attributes attributes_of(const WIN32_FILE_ATTRIBUTE_DATA& data) noexcept {
  file_attributes result;
  // The high half is widened before the shift, which would overflow 32 bits: high 1 and low 5 give
  // 4294967301.
  result.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  result.created = ole_date_of(data.ftCreationTime);
  result.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return result;
}

DATE ole_date_of(const FILETIME& time) noexcept {
  SYSTEMTIME system_time;
  DATE date = 0;
  if (FileTimeToSystemTime(&time, &system_time) && SystemTimeToVariantTime(&system_time, &date)) {
    return date;
  }
  return 0;
}

HRESULT hresult_from_last_error(DWORD error) noexcept {
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

HRESULT query_file_attributes(const wchar_t* path, file_attributes& out) noexcept {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
    return hresult_from_last_error(GetLastError());
  }
  out = attributes_of(data);
  return S_OK;
}

}  // namespace kelvra
