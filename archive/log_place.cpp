/*
 * Splits a path at its slashes and reads the board and the thread key from the pieces. The folders
 * are kept as views into the path and cut off at a kako folder, after which the last one left
 * names the board. With no folder left the board stays empty and only the key is set.
 */
#include "log_place.h"

#include <algorithm>
#include <vector>

namespace kelvra::archive {

namespace {

bool ends_with_folded(std::string_view text, std::string_view suffix) noexcept {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
    return (b >= 'A' && b <= 'Z' ? b + 32 : b) == (a >= 'A' && a <= 'Z' ? a + 32 : a);
  });
}

bool all_digits(std::string_view text) noexcept {
  // all_of() is true for an empty range, so empty text is ruled out first.
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_log_name(std::string_view name) noexcept {
  return ends_with_folded(name, ".dat") || ends_with_folded(name, ".dat.gz");
}

log_place place_of_log(std::string_view path, bool shitaraba) {
  std::vector<std::string_view> folders;
  std::size_t start = 0;
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
       slash = path.find('/', start)) {
    // Skips the empty piece before a leading slash or between two slashes.
    if (slash > start) folders.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string_view file = path.substr(start);
  log_place place;
  const std::size_t suffix = ends_with_folded(file, ".dat.gz") ? 7
                             : ends_with_folded(file, ".dat")  ? 4
                                                               : 0;
  place.thread_key = file.substr(0, file.size() - suffix);
  // A past log belongs to the board above its kako/ folder, however deep it lies inside.
  for (std::size_t k = folders.size(); k-- > 0;) {
    // The length makes this a match of the whole name, since "oldkako" has the same ending.
    if (ends_with_folded(folders[k], "kako") && folders[k].size() == 4) {
      folders.resize(k);
      break;
    }
  }
  if (folders.empty()) return place;
  place.board = folders.back();
  if (shitaraba && folders.size() >= 2 && all_digits(folders.back())) {
    place.board = std::string(folders[folders.size() - 2]) + "/" + place.board;
  }
  return place;
}

}  // namespace kelvra::archive
