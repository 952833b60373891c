// open_for_reading and read_open_file: every byte up to the bound, while other handles read and
// write the file, whether the read found the file's end, and the reason when a file cannot be
// opened or read.
#include "windows_file_bytes.h"

#include <gtest/gtest.h>

#include "temp_directory.h"

namespace kelvra {
namespace {

constexpr std::size_t unbounded = 1u << 30;

// What opening and reading a file found, with the bytes handed over gathered.
struct file_bytes {
  result_code failure = s_ok;
  bool not_a_file = false;
  byte_text bytes;
  bool at_end = false;
};

// Gathers the blocks it is handed.
class gathered_bytes final : public byte_consumer {
 public:
  bool take(byte_view block) override {
    bytes.append(block);
    return true;
  }

  byte_text bytes;
};

file_bytes read_file_bytes(const wchar_t* path, std::size_t at_most) {
  const opened_file opened = open_for_reading(path);
  file_bytes result{opened.failure, opened.not_a_file};
  EXPECT_EQ(bool(opened.handle), !is_failure(opened.failure) && !opened.not_a_file);
  if (!opened.handle) return result;
  gathered_bytes gathered;
  const open_file_read read = read_open_file(opened.handle.get(), at_most, gathered);
  EXPECT_EQ(read.bytes, gathered.bytes.size());
  result.failure = read.failure;
  result.at_end = read.at_end;
  if (!is_failure(read.failure)) result.bytes = gathered.bytes;
  return result;
}

TEST(file_bytes, reads_every_byte_nul_included) {
  testing_support::temp_directory files;
  byte_text bytes(200'000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::wstring path = files.write(L"bytes.dat", bytes);
  const file_bytes read = read_file_bytes(path.c_str(), unbounded);
  EXPECT_EQ(read.failure, S_OK);
  EXPECT_FALSE(read.not_a_file);
  EXPECT_EQ(read.bytes, bytes);
  EXPECT_TRUE(read.at_end);
}

// The end is found where a read comes back short (or empty); a read stopped by the bound has not
// seen it, even when the file ends there.
TEST(file_bytes, stop_at_the_bound_and_tell_whether_they_found_the_end) {
  testing_support::temp_directory files;
  const std::wstring long_file = files.write(L"long.dat", byte_text(200'001, 'x'));
  // Two blocks exactly: the end shows as a read of nothing.
  const std::wstring two_blocks = files.write(L"blocks.dat", byte_text(131'072, 'y'));
  const std::wstring empty = files.write(L"empty.dat", "");
  const struct {
    const std::wstring& path;
    std::size_t at_most;
    std::size_t expected;
    bool at_end;
  } cases[] = {
      {long_file, 0, 0, false},
      {long_file, 1, 1, false},
      {long_file, 65'536, 65'536, false},
      {long_file, 200'000, 200'000, false},
      {long_file, 200'001, 200'001, false},
      {long_file, 200'002, 200'001, true},
      {long_file, unbounded, 200'001, true},
      {two_blocks, 131'072, 131'072, false},
      {two_blocks, 131'073, 131'072, true},
      {empty, unbounded, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expected << " of " << c.at_most);
    const file_bytes read = read_file_bytes(c.path.c_str(), c.at_most);
    EXPECT_EQ(read.failure, S_OK);
    EXPECT_EQ(read.bytes.size(), c.expected);
    EXPECT_EQ(read.at_end, c.at_end);
  }
}

TEST(file_bytes, reads_a_file_another_handle_is_writing) {
  testing_support::temp_directory files;
  const std::wstring path = files.write(L"busy.dat", "first");
  const HANDLE writer = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(read_file_bytes(path.c_str(), unbounded).bytes, "first");
  CloseHandle(writer);
}

TEST(file_bytes, give_the_reason_a_file_cannot_be_opened) {
  testing_support::temp_directory files;
  const std::wstring locked = files.write(L"locked.dat", "locked");
  // A handle that shares nothing, as a program writing its log may hold.
  const HANDLE locker = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locker, INVALID_HANDLE_VALUE);
  const struct {
    const char* what;
    std::wstring path;
    HRESULT failure;
  } cases[] = {
      {"missing", files.path() + L"\\missing.dat", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      // A directory has attributes but cannot be opened as a file.
      {"a directory", files.path(), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
      {"held without sharing", locked, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const file_bytes read = read_file_bytes(c.path.c_str(), unbounded);
    EXPECT_EQ(read.failure, c.failure);
    EXPECT_EQ(read.bytes, "");
  }
  CloseHandle(locker);
}

// A pipe opens, but reading it would wait for a writer that may never come.
TEST(file_bytes, do_not_read_what_is_no_disk_file) {
  const wchar_t pipe_name[] = L"\\\\.\\pipe\\kelvra-file-bytes-test";
  const HANDLE pipe =
      CreateNamedPipeW(pipe_name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const file_bytes read = read_file_bytes(pipe_name, unbounded);
  EXPECT_EQ(read.failure, S_OK);
  EXPECT_TRUE(read.not_a_file);
  EXPECT_EQ(read.bytes, "");
  CloseHandle(pipe);
}

}  // namespace
}  // namespace kelvra
