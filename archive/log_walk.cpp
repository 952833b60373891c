/*
 * Walks a folder tree depth first without recursion, on two stacks whose next item is at the back.
 * next() hands out the files of one folder and calls list() for another only when they are used
 * up. So list() starts with files_ empty, and its sort covers a single folder.
 */
#include "log_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "log_place.h"

namespace kelvra::archive {

namespace {

struct dir_closer {
  void operator()(DIR* d) const noexcept { closedir(d); }
};

}  // namespace

log_walk::log_walk(const std::string& folder, unlisted_folder unlisted)
    : unlisted_(std::move(unlisted)) {
  folders_.push_back(folder);
}

void log_walk::list(const std::string& folder) {
  std::unique_ptr<DIR, dir_closer> dir(opendir(folder.c_str()));
  if (!dir) {
    unlisted_(folder, std::strerror(errno));
    return;
  }
  std::vector<std::string> subfolders;
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat facts {};
    // lstat() describes a link itself, so a link to a folder does not count as a folder and cannot
    // lead the walk in a circle.
    if (lstat(path.c_str(), &facts) != 0) continue;  // gone meanwhile
    if (S_ISDIR(facts.st_mode)) {
      subfolders.push_back(path);
      continue;
    }
    if (!is_log_name(name)) continue;
    // A link to a log is read as the log it names; anything else named like one is handed on,
    // for the reader to refuse (a FIFO, a device).
    if (S_ISLNK(facts.st_mode) && stat(path.c_str(), &facts) != 0) facts = {};
    // A link whose target is gone goes in with size and time 0.
    files_.push_back(
        {path, static_cast<std::int64_t>(facts.st_size),
         static_cast<std::int64_t>(facts.st_mtim.tv_sec) * 1'000'000'000 + facts.st_mtim.tv_nsec});
  }
  // Descending, because next() takes from the back.
  std::sort(files_.begin(), files_.end(),
            [](const found_log_file& a, const found_log_file& b) { return a.path > b.path; });
  std::sort(subfolders.begin(), subfolders.end(), std::greater<>());
  // These go on top of the folders still waiting, so everything below one folder comes before its
  // next sibling.
  folders_.insert(folders_.end(), subfolders.begin(), subfolders.end());
}

bool log_walk::next(found_log_file& f) {
  while (files_.empty()) {
    if (folders_.empty()) return false;
    const std::string folder = std::move(folders_.back());
    folders_.pop_back();
    list(folder);
  }
  f = std::move(files_.back());
  files_.pop_back();
  return true;
}

}  // namespace kelvra::archive
