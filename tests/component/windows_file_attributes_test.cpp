// The file facts HandleFile sends: the whole 64-bit size, and the creation time (not the
// last-write time) as an OLE Automation date in UTC.
#include "windows_file_attributes.h"

#include <gtest/gtest.h>

#include "temp_directory.h"

namespace kelvra {
namespace {

FILETIME file_time_of(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                      WORD milliseconds = 0) {
  const SYSTEMTIME time{year, month, 0, day, hour, minute, second, milliseconds};
  FILETIME result{};
  EXPECT_TRUE(SystemTimeToFileTime(&time, &result));
  return result;
}

TEST(file_attributes, take_the_creation_time_and_the_whole_size) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  data.ftCreationTime = file_time_of(2007, 3, 15, 6, 0, 0);
  data.ftLastWriteTime = file_time_of(2010, 1, 2, 3, 4, 5);
  data.ftLastAccessTime = file_time_of(2011, 1, 2, 3, 4, 5);
  data.nFileSizeHigh = 1;
  data.nFileSizeLow = 5;
  data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
  const file_attributes attributes = attributes_of(data);
  EXPECT_DOUBLE_EQ(attributes.created, 39156.25);
  EXPECT_EQ(attributes.size, 0x1'0000'0005ull);
  EXPECT_FALSE(attributes.directory);
  data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY;
  EXPECT_TRUE(attributes_of(data).directory);
}

TEST(file_attributes, convert_file_times_to_ole_dates) {
  const struct {
    FILETIME time;
    double date;
  } cases[] = {
      {file_time_of(1899, 12, 30, 0, 0, 0), 0.0},  // the OLE epoch
      {file_time_of(1970, 1, 1, 0, 0, 0), 25569.0},
      {file_time_of(2000, 1, 1, 12, 0, 0), 36526.5},
      {file_time_of(2007, 3, 15, 6, 0, 0), 39156.25},
      {file_time_of(2007, 3, 15, 18, 0, 0), 39156.75},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ole_date_of(c.time), c.date) << c.date;
}

TEST(file_attributes, turn_last_errors_into_failures) {
  EXPECT_EQ(hresult_from_last_error(ERROR_FILE_NOT_FOUND), static_cast<HRESULT>(0x80070002));
  EXPECT_EQ(hresult_from_last_error(ERROR_PATH_NOT_FOUND), static_cast<HRESULT>(0x80070003));
  EXPECT_EQ(hresult_from_last_error(ERROR_ACCESS_DENIED), static_cast<HRESULT>(0x80070005));
  // A code that is already an HRESULT stays as it is.
  EXPECT_EQ(hresult_from_last_error(0x8007000E), E_OUTOFMEMORY);
  // A failure that left no reason is still a failure.
  EXPECT_EQ(hresult_from_last_error(ERROR_SUCCESS), E_FAIL);
}

TEST(file_attributes, are_queried_by_path) {
  testing_support::temp_directory files;
  const std::wstring path = files.write(L"three.dat", "abc");
  file_attributes attributes;
  EXPECT_EQ(query_file_attributes(path.c_str(), attributes), S_OK);
  EXPECT_EQ(attributes.size, 3u);
  EXPECT_GT(attributes.created, 39156.0);
  const std::wstring missing = files.path() + L"\\missing.dat";
  EXPECT_EQ(query_file_attributes(missing.c_str(), attributes), static_cast<HRESULT>(0x80070002));
}

// Through the handle a file is read by: the attributes and the version before the read come from
// the same calls, and a write through another handle moves the version.
TEST(file_attributes, are_queried_through_the_handle_with_the_version) {
  testing_support::temp_directory files;
  const std::wstring path = files.write(L"three.dat", "abc");
  // Wine keeps no creation time of its own: it gives the last-write time.
  const FILETIME created = file_time_of(2007, 3, 15, 6, 0, 0);
  const FILETIME& written = created;
  const HANDLE writer =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(writer, &created, nullptr, &written));
  const HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);

  file_attributes attributes;
  file_version before;
  ASSERT_EQ(query_open_file(reader, attributes, before), S_OK);
  EXPECT_EQ(attributes.size, 3u);
  EXPECT_DOUBLE_EQ(attributes.created, 39156.25);
  EXPECT_FALSE(attributes.directory);
  EXPECT_EQ(before.size, 3u);
  EXPECT_EQ(before, version_of(reader));
  EXPECT_EQ(before, version_of(reader, 3));
  EXPECT_NE(before, version_of(reader, 2)) << "the size given is the version's";

  DWORD put = 0;
  ASSERT_TRUE(WriteFile(writer, "defg", 4, &put, nullptr));
  const file_version grown = version_of(reader);
  EXPECT_EQ(grown.size, 4u);
  const FILETIME later = file_time_of(2011, 1, 2, 3, 4, 5);
  ASSERT_TRUE(SetFileTime(writer, nullptr, nullptr, &later));
  EXPECT_NE(version_of(reader, 4), grown) << "a later last-write time";
  CloseHandle(reader);
  CloseHandle(writer);
}

}  // namespace
}  // namespace kelvra
