#pragma once
// A directory of its own under the Windows temporary folder, for files a test writes; it is
// removed with everything in it when the test ends.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvra::testing_support {

class temp_directory {
 public:
  temp_directory() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    static LONG next = 0;
    path_ = std::wstring(base) + L"kelvra-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(InterlockedIncrement(&next));
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  temp_directory(const temp_directory&) = delete;
  temp_directory& operator=(const temp_directory&) = delete;
  ~temp_directory() {
    for (const std::wstring& file : files_) DeleteFileW(file.c_str());
    RemoveDirectoryW(path_.c_str());
  }

  const std::wstring& path() const noexcept { return path_; }

  // The full path of name in this directory; the file, if made, is deleted at the end.
  std::wstring file(std::wstring_view name) {
    files_.push_back(path_ + L"\\" + std::wstring(name));
    return files_.back();
  }

  // Writes bytes to a new file called name and returns its full path.
  std::wstring write(std::wstring_view name, std::string_view bytes) {
    std::wstring full = file(name);
    const HANDLE h = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (h != INVALID_HANDLE_VALUE) {
      if (!bytes.empty())
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
      CloseHandle(h);
    }
    return full;
  }

 private:
  std::wstring path_;
  std::vector<std::wstring> files_;
};

}  // namespace kelvra::testing_support
