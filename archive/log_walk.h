#pragma once
// The files named like logs under a folder, one at a time: each folder's logs in the order of
// their names, then its subfolders in that order. Links to folders are not followed (a folder
// is never reached twice); a folder that cannot be listed is reported and skipped.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelvra::archive {

struct found_log_file {
  std::string path;  // absolute
  std::int64_t size = 0;
  std::int64_t mtime = 0;  // nanoseconds since 1970
};

class log_walk {
 public:
  using unlisted_folder = std::function<void(const std::string& folder, const std::string& reason)>;
  // folder is absolute, without a slash at its end.
  log_walk(const std::string& folder, unlisted_folder unlisted);

  // The next log file in f; false at the end.
  bool next(found_log_file& f);

 private:
  void list(const std::string& folder);

  unlisted_folder unlisted_;
  std::vector<std::string> folders_;   // still to list, the next at the back
  std::vector<found_log_file> files_;  // of the folder listed last, the next at the back
};

}  // namespace kelvra::archive
