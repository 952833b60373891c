#pragma once
// What an open archive holds: the SQLite connection and every statement the archive runs,
// prepared once when it is opened, with the values bound by position.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "archive.h"
#include "sqlite_statement.h"
#include "text.h"

namespace kelvra::archive {

// What a search needs of a log besides its posts, kept while the database is open.
struct log_facts {
  std::string path;
  std::string board;
  std::string thread_key;
  std::string title;
  utf16_text title_form;
  utf16_text board_form;
};

struct database::connection {
  connection(std::string path, unique_sqlite db);

  std::string path;
  unique_sqlite db;

  statement begin;  // BEGIN IMMEDIATE: a writer takes the lock before it reads
  statement commit;
  statement rollback;
  statement savepoint;  // SAVEPOINT log: one log inside a transaction of several
  statement release;
  statement rollback_to;

  // Indexing.
  statement find_log;        // path -> id, size, mtime, refusal
  statement insert_log;      // path, size, mtime, refusal, board, key, title, posts, forms
  statement update_log;      // the same, by id (?12)
  statement delete_log;      // id
  statement log_post_texts;  // log id -> key, name, message
  statement delete_post_text;
  statement delete_posts;
  statement delete_quotes;
  statement delete_days;
  statement last_key_between;
  statement insert_post;
  statement insert_post_text;
  statement insert_quote;
  statement insert_day;
  statement logs_under;       // path range -> id, path
  statement fact;             // name -> value
  statement set_fact;         // name, value
  statement every_post_text;  // -> key, name, message
  statement clear_post_text;

  // Searching and reading.
  statement text_matches;  // FTS5 expression, lowest and highest key -> key, newest first
  statement id_matches;    // id, lowest and highest key -> key, newest first
  statement all_posts;     // lowest and highest key -> key, newest first
  statement post_by_key;
  statement log_by_id;
  statement thread_by_key;
  statement thread_posts;
  statement thread_quotes;
  statement boards;
  statement board_threads;
  statement days_all;
  statement days_of_board;

  // The facts of the logs a search met, up to a bound.
  std::unordered_map<std::int64_t, log_facts> logs_seen;
};

// Makes the full-text index again from the posts when the Unicode version of the ICU at hand
// is not the one it was made with (or none is written down), and writes the version down.
// Throws archive_error.
void check_unicode_version(database::connection& c);

// The log's facts, read once and kept. Throws archive_error.
const log_facts& facts_of_log(database::connection& c, std::int64_t log_id);

// Runs work in one transaction (BEGIN IMMEDIATE ... COMMIT), rolled back when it throws.
template <class Work>
void in_transaction(database::connection& c, Work&& work) {
  c.begin.run();
  try {
    work();
    c.commit.run();
  } catch (...) {
    c.rollback.reset();
    try {
      c.rollback.run();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace kelvra::archive
