#pragma once
// The thread logs of a folder as a host finds them: every file whose extension is "dat", matched
// without regard to case, in the folder and all its subfolders, in sorted order.
#include <windows.h>

#include <string>
#include <vector>

namespace kelvra::host {

struct dat_file {
  std::wstring path;      // the full Windows path, as handed to HandleFile
  std::wstring relative;  // the path below the folder, for display
};

// A folder (or a subfolder) that could not be listed, and why.
struct unlisted_folder {
  std::wstring path;
  HRESULT reason = S_OK;
};

struct dat_file_list {
  std::vector<dat_file> files;
  std::vector<unlisted_folder> unlisted;
};

// True when name ends in ".dat", in any case.
bool has_dat_extension(const std::wstring& name) noexcept;

// The dat files under folder (a full path without a trailing separator). Entries of each folder
// are taken in the order of their names' UTF-16 units, a subfolder's files where its name falls;
// a subfolder reached twice (through a link back up the tree) is listed once. A subfolder that
// cannot be listed is skipped and named in unlisted; the others are still listed. Throws
// std::bad_alloc only.
dat_file_list find_dat_files(const std::wstring& folder);

}  // namespace kelvra::host
