#include "dat_files.h"

#include <algorithm>
#include <set>
#include <utility>

#include "unique_handle.h"

namespace kelvra::host {

namespace {

void close_find(HANDLE search) noexcept { FindClose(search); }
// An open search; empty is null (a failed FindFirstFileExW is never stored).
using unique_find = unique_handle<HANDLE, &close_find>;

// An open's handle, or null when it failed.
HANDLE opened(HANDLE handle) noexcept { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }

HRESULT last_error() noexcept {
  const DWORD error = GetLastError();
  return error == 0 ? E_FAIL : HRESULT_FROM_WIN32(error);
}

// A folder's identity on its volume, so that one reached again through a link is recognised.
using folder_identity = std::pair<DWORD, ULONGLONG>;

HRESULT identify_folder(const std::wstring& path, folder_identity& out) {
  const unique_file folder(
      opened(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
  if (!folder) return last_error();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(folder.get(), &info)) return last_error();
  out = {info.dwVolumeSerialNumber, (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return S_OK;
}

struct folder_entry {
  std::wstring name;
  bool is_folder = false;
};

HRESULT list_folder(const std::wstring& path, std::vector<folder_entry>& out) {
  WIN32_FIND_DATAW found;
  const unique_find search(opened(FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &found,
                                                   FindExSearchNameMatch, nullptr, 0)));
  if (!search) return last_error();
  do {
    const std::wstring name = found.cFileName;
    // In a do-while loop, continue still evaluates the condition, so the search moves on to the
    // next entry.
    if (name == L"." || name == L"..") continue;
    out.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(search.get(), &found));
  // Read straight after the loop, before another call can replace it; it tells the normal end from
  // a search that broke off.
  const DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) return HRESULT_FROM_WIN32(error);
  std::sort(out.begin(), out.end(),
            [](const folder_entry& a, const folder_entry& b) { return a.name < b.name; });
  return S_OK;
}

class dat_file_finder {
 public:
  explicit dat_file_finder(dat_file_list& out) : out_(out) {}

  void visit(const std::wstring& path, const std::wstring& relative) {
    folder_identity identity;
    if (SUCCEEDED(identify_folder(path, identity)) && !visited_.insert(identity).second) return;
    std::vector<folder_entry> entries;
    const HRESULT listed = list_folder(path, entries);
    if (FAILED(listed)) {
      out_.unlisted.push_back({path, listed});
      return;
    }
    for (const folder_entry& entry : entries) {
      const std::wstring entry_path = path + L"\\" + entry.name;
      const std::wstring entry_relative =
          relative.empty() ? entry.name : relative + L"\\" + entry.name;
      if (entry.is_folder) {
        visit(entry_path, entry_relative);
      } else if (has_dat_extension(entry.name)) {
        out_.files.push_back({entry_path, entry_relative});
      }
    }
  }

 private:
  dat_file_list& out_;
  std::set<folder_identity> visited_;
};

}  // namespace

bool has_dat_extension(const std::wstring& name) noexcept {
  constexpr wchar_t extension[] = L".dat";
  constexpr std::size_t length = 4;
  if (name.size() < length) return false;
  for (std::size_t k = 0; k < length; ++k) {
    // For "LOG.DAT", 7 - 4 + 0 = 3 is the dot. Only A to Z are folded, independent of locale.
    wchar_t c = name[name.size() - length + k];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != extension[k]) return false;
  }
  return true;
}

dat_file_list find_dat_files(const std::wstring& folder) {
  dat_file_list list;
  dat_file_finder(list).visit(folder, L"");
  return list;
}

}  // namespace kelvra::host
