// read_whole_file: every byte, while other handles read and write the file.
#include "windows_whole_file.h"

#include <gtest/gtest.h>

#include "temp_directory.h"

namespace kelvra {
namespace {

TEST(whole_file, reads_every_byte_nul_included) {
  testing_support::temp_directory files;
  byte_text bytes(200'000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::wstring path = files.write(L"bytes.dat", bytes);
  EXPECT_EQ(read_whole_file(path.c_str()), bytes);
  EXPECT_EQ(read_whole_file(files.write(L"empty.dat", "").c_str()), "");
}

TEST(whole_file, reads_a_file_another_handle_is_writing) {
  testing_support::temp_directory files;
  const std::wstring path = files.write(L"busy.dat", "first");
  const HANDLE writer = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(read_whole_file(path.c_str()), "first");
  CloseHandle(writer);
}

TEST(whole_file, reads_a_file_that_cannot_be_opened_as_empty) {
  testing_support::temp_directory files;
  EXPECT_EQ(read_whole_file((files.path() + L"\\missing.dat").c_str()), "");
  // A directory has attributes but cannot be read as a file.
  EXPECT_EQ(read_whole_file(files.path().c_str()), "");
  // A file held open by a handle that shares nothing.
  const std::wstring path = files.write(L"locked.dat", "locked");
  const HANDLE locker = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locker, INVALID_HANDLE_VALUE);
  EXPECT_EQ(read_whole_file(path.c_str()), "");
  CloseHandle(locker);
}

}  // namespace
}  // namespace kelvra
