// read_whole_file: every byte, while other handles read and write the file.
#include "windows_whole_file.h"

#include <gtest/gtest.h>

#include "temp_directory.h"

namespace kelvra {
namespace {

// Gathers the blocks it is handed, until it holds at least enough bytes.
class gathered_bytes final : public byte_consumer {
 public:
  explicit gathered_bytes(std::size_t enough = byte_text().max_size()) : enough_(enough) {}

  bool take(byte_view block) override {
    ++blocks;
    bytes.append(block);
    return bytes.size() < enough_;
  }

  byte_text bytes;
  int blocks = 0;

 private:
  std::size_t enough_;
};

// The file's bytes as read_whole_file hands them over; "(unread)" when it reports a failure.
byte_text whole_file(const std::wstring& path) {
  gathered_bytes gathered;
  return read_whole_file(path.c_str(), gathered) ? gathered.bytes : "(unread)";
}

TEST(whole_file, reads_every_byte_nul_included) {
  testing_support::temp_directory files;
  byte_text bytes(200'000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::wstring path = files.write(L"bytes.dat", bytes);
  EXPECT_EQ(whole_file(path), bytes);
  EXPECT_EQ(whole_file(files.write(L"empty.dat", "")), "");
}

TEST(whole_file, stops_when_no_more_bytes_are_wanted) {
  testing_support::temp_directory files;
  const std::wstring path = files.write(L"long.dat", byte_text(1'000'000, 'a'));
  gathered_bytes gathered(1);
  EXPECT_TRUE(read_whole_file(path.c_str(), gathered));
  EXPECT_EQ(gathered.blocks, 1);
  EXPECT_LT(gathered.bytes.size(), 1'000'000u);
}

TEST(whole_file, reads_a_file_another_handle_is_writing) {
  testing_support::temp_directory files;
  const std::wstring path = files.write(L"busy.dat", "first");
  const HANDLE writer = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(whole_file(path), "first");
  CloseHandle(writer);
}

TEST(whole_file, fails_on_a_file_that_cannot_be_opened_or_read) {
  testing_support::temp_directory files;
  EXPECT_EQ(whole_file(files.path() + L"\\missing.dat"), "(unread)");
  // A directory has attributes but cannot be read as a file.
  EXPECT_EQ(whole_file(files.path()), "(unread)");
  // A file held open by a handle that shares nothing.
  const std::wstring path = files.write(L"locked.dat", "locked");
  const HANDLE locker = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locker, INVALID_HANDLE_VALUE);
  EXPECT_EQ(whole_file(path), "(unread)");
  CloseHandle(locker);
}

}  // namespace
}  // namespace kelvra
