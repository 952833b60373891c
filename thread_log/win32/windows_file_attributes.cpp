/*
 * Turns what Windows reports about a file, by path or through an open handle, into a size, a
 * creation date and a version to compare. Both queries convert the creation time with ole_date_of
 * and failures with hresult_from_last_error, so they report alike. The handle query also fills a
 * file_version, which a later version_of on the same handle can be compared with to notice a
 * write.
 */
#include "windows_file_attributes.h"

#include <oleauto.h>

namespace kelvra {

file_attributes attributes_of(const WIN32_FILE_ATTRIBUTE_DATA& data) noexcept {
  file_attributes result;
  // The high half is widened before the shift, so sizes from 4 GiB up survive: high 1 and low 5
  // give 4294967301.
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

// HRESULT_FROM_WIN32(0) is S_OK, so a failed call that left no error code would pass for success
// without E_FAIL.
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

namespace {

// Each asks the file system for what it names alone, at about 2 us a call under Wine.
// GetFileInformationByHandle would give all of it in one call, but it also asks for the
// volume's serial number, which costs about 320 us a call there.
bool size_and_times(HANDLE file, std::uint64_t& size, FILETIME* created, FILETIME& last_write) {
  LARGE_INTEGER length;
  // size is set only after both calls succeed; created may be null, as GetFileTime skips a null
  // time.
  if (!GetFileSizeEx(file, &length) || !GetFileTime(file, created, nullptr, &last_write))
    return false;
  size = static_cast<std::uint64_t>(length.QuadPart);
  return true;
}

std::int64_t ticks_of(const FILETIME& time) noexcept {
  return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

}  // namespace

HRESULT query_open_file(HANDLE file, file_attributes& out, file_version& version) noexcept {
  FILETIME created;
  FILETIME last_write;
  std::uint64_t size = 0;
  if (!size_and_times(file, size, &created, last_write)) {
    return hresult_from_last_error(GetLastError());
  }
  out.size = size;
  out.created = ole_date_of(created);
  out.directory = false;
  version.size = size;
  version.last_write = ticks_of(last_write);
  return S_OK;
}

file_version version_of(HANDLE file) noexcept {
  FILETIME last_write;
  file_version version;
  // A failure gives size 0 and time 0, so two failed queries compare equal.
  if (!size_and_times(file, version.size, nullptr, last_write)) return {};
  version.last_write = ticks_of(last_write);
  return version;
}

file_version version_of(HANDLE file, std::uint64_t size) noexcept {
  FILETIME last_write;
  file_version version;
  version.size = size;
  // If the time cannot be had it stays 0, and the caller's size is still kept for comparison.
  if (GetFileTime(file, nullptr, nullptr, &last_write)) version.last_write = ticks_of(last_write);
  return version;
}

}  // namespace kelvra
