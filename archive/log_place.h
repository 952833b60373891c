#pragma once
// Where a log belongs, from its path as 2ch browsers lay an archive out: the board is the
// folder's name as 2ch names it ("news" for .../news/1234567890.dat), a したらば board its
// category and number ("game/41234"), and a past log the board above its kako/ folder
// (.../news/kako/1234/12345/1234567890.dat.gz); the thread key is the file's name without
// .dat or .dat.gz.
#include <string>
#include <string_view>

namespace kelvra::archive {

struct log_place {
  std::string board;
  std::string thread_key;
};

// path is absolute; shitaraba says the log is written in したらば's layout, whose boards are a
// category folder and a numbered folder inside it.
log_place place_of_log(std::string_view path, bool shitaraba);

// Whether the file's name ends in .dat or .dat.gz, in any case.
bool is_log_name(std::string_view name) noexcept;

}  // namespace kelvra::archive
