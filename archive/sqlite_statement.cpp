/*
 * Runs prepared SQLite statements through a handle that owns them. Preparing, binding and stepping
 * hand their result codes to check_sqlite, which returns for success and throws otherwise. A run
 * binds its values, steps through the rows and ends in reset, which run() leaves to a
 * statement_run so that it also happens when step throws.
 */
#include "sqlite_statement.h"

#include <utility>

namespace kelvra::archive {

void check_sqlite(sqlite3* db, int code, std::string_view what) {
  if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
  std::string message(what);
  message += ": ";
  message += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  // Running out of memory keeps its own exception type, so callers can tell it from a fault of the
  // database.
  if (code == SQLITE_NOMEM) throw std::bad_alloc();
  throw archive_error(message);
}

statement::statement(sqlite3* db, std::string_view sql) : db_(db) {
  const int code = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  // If this throws, the destructor does not run, but nothing is lost: SQLite sets the handle to
  // null when preparing fails.
  check_sqlite(db, code, "preparing a statement");
}

statement::~statement() { sqlite3_finalize(stmt_); }

statement::statement(statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

statement& statement::operator=(statement&& other) noexcept {
  if (this != &other) {
    // Without the test for self-assignment this would free the statement that is then kept.
    sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

statement& statement::bind(int index, std::int64_t value) {
  check_sqlite(db_, sqlite3_bind_int64(stmt_, index, value), "binding a value");
  return *this;
}

statement& statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT: SQLite copies the text, so a temporary may be bound.
  check_sqlite(
      db_,
      sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
      "binding a text");
  return *this;
}

statement& statement::bind_null(int index) {
  check_sqlite(db_, sqlite3_bind_null(stmt_, index), "binding a value");
  return *this;
}

bool statement::step() {
  const int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  sqlite3_reset(stmt_);
  check_sqlite(db_, code, "the archive's database");
  return false;
}

void statement::run() {
  statement_run scope(*this);
  while (step()) {
  }
}

void statement::reset() noexcept {
  sqlite3_reset(stmt_);
  // sqlite3_reset alone keeps the bound values, and a parameter left unbound would reuse them in
  // the next run.
  sqlite3_clear_bindings(stmt_);
}

std::int64_t statement::integer(int column) const noexcept {
  return sqlite3_column_int64(stmt_, column);
}

std::string_view statement::text(int column) const noexcept {
  // The text is fetched before its size, since fetching may convert the value and change its byte
  // count. The view lasts until the next step or reset at the latest.
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  return data == nullptr ? std::string_view()
                         : std::string_view(data, static_cast<std::size_t>(size));
}

bool statement::is_null(int column) const noexcept {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace kelvra::archive
