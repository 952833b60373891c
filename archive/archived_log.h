#pragma once
// A log read from its file into what the archive stores: its place and title, and each post's
// plain texts, search forms, time, ID and quotes. Made by the reader threads of an index run,
// written by its writer.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelvra::archive {

struct archived_log_post {
  std::int64_t seconds = 0;  // post_seconds, 0 for a post without a readable date
  std::uint32_t number = 0;
  std::string name;
  std::string mail;
  std::string date;  // without the ID
  std::string id;
  std::string message;
  std::string name_form;  // search forms
  std::string message_form;
};

struct archived_log {
  std::string refusal;  // empty for a thread log
  std::string board;
  std::string thread_key;
  std::string title;
  std::string title_form;
  std::string board_form;
  std::vector<archived_log_post> posts;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> quotes;  // quoted, quoting
  std::vector<std::pair<std::int64_t, std::uint32_t>> days;     // day, posts of that day
};

// Reads the log at path (absolute) as kelvra html reads it: bounded, regular files only,
// gzip-aware, with the thread log's checks; a file that is no log gets its refusal. Throws
// std::bad_alloc only.
archived_log read_archived_log(const std::string& path);

}  // namespace kelvra::archive
