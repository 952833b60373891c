#pragma once
// SQLite for the archive: the connection and prepared statements as handles that free
// themselves, values bound by position, and every failure as an archive_error that names the
// statement's purpose and SQLite's message.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "archive.h"

namespace kelvra::archive {

struct sqlite_closer {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using unique_sqlite = std::unique_ptr<sqlite3, sqlite_closer>;

// Throws archive_error with "what: SQLite's message" unless code is SQLITE_OK, SQLITE_ROW or
// SQLITE_DONE.
void check_sqlite(sqlite3* db, int code, std::string_view what);

// One statement, prepared once and run as often as needed: bind, step, read columns, and reset
// (which a scope's end does, so a statement left in the middle never holds a read open).
class statement {
 public:
  statement() = default;
  statement(sqlite3* db, std::string_view sql);
  ~statement();
  statement(statement&& other) noexcept;
  statement& operator=(statement&& other) noexcept;

  // Binding starts over on each run; parameters count from 1.
  statement& bind(int index, std::int64_t value);
  statement& bind(int index, std::string_view text);
  statement& bind_null(int index);

  // The next row: true when there is one, false at the end. Throws archive_error.
  bool step();
  // Runs a statement that returns no rows.
  void run();
  // Resets the statement and its bindings, for the next run.
  void reset() noexcept;

  std::int64_t integer(int column) const noexcept;
  std::string_view text(int column) const noexcept;
  bool is_null(int column) const noexcept;

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets the statement when the scope ends.
class statement_run {
 public:
  explicit statement_run(statement& s) noexcept : s_(s) {}
  ~statement_run() { s_.reset(); }
  statement_run(const statement_run&) = delete;
  statement_run& operator=(const statement_run&) = delete;

 private:
  statement& s_;
};

}  // namespace kelvra::archive
