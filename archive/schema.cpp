#include "schema.h"

#include "archive.h"
#include "sqlite_statement.h"

namespace kelvra::archive {

namespace {

// Each table with the invariant it keeps.
constexpr char schema_sql[] = R"sql(
-- One row per file named like a log under an indexed folder, as it was when last read. refusal
-- is NULL for a thread log, whose posts are in posts; for a file that is none it says why, and
-- the log has no posts. size and mtime (nanoseconds) are the file's when it was read: a file
-- that still has both is not read again.
CREATE TABLE logs (
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  mtime INTEGER NOT NULL,
  refusal TEXT,
  board TEXT NOT NULL,
  thread_key TEXT NOT NULL,
  title TEXT NOT NULL,
  posts INTEGER NOT NULL,
  -- The search forms of title and board, which title: and board: match.
  title_form TEXT NOT NULL,
  board_form TEXT NOT NULL
);
CREATE INDEX logs_by_board ON logs (board, thread_key) WHERE refusal IS NULL;

-- Every post of every log. key orders the archive newest first: the post's time in seconds
-- (post_time.h; 0 for a post without a readable date) shifted left by 24 bits, plus the count
-- of posts of that second written before it. The texts are plain (a line break as LF); date is
-- the date field without the ID; id is the post's ID, '' when it has none.
CREATE TABLE posts (
  key INTEGER PRIMARY KEY,
  log_id INTEGER NOT NULL,
  number INTEGER NOT NULL,
  name TEXT NOT NULL,
  mail TEXT NOT NULL,
  date TEXT NOT NULL,
  id TEXT NOT NULL,
  message TEXT NOT NULL
);
CREATE INDEX posts_by_log ON posts (log_id, number);
CREATE INDEX posts_by_id ON posts (id) WHERE id <> '';

-- The full-text index of posts: row key of posts, the search forms of its message and name,
-- tokenized into bigrams (bigram_tokenizer.h). Contentless: a row is deleted with the values
-- it was inserted with, which the search forms of the post's stored texts give again.
CREATE VIRTUAL TABLE post_text USING fts5 (
  message, name, content = '', columnsize = 0, tokenize = 'kelvra_bigram'
);
-- An index run commits the logs of about a second at once: their tokens are held in memory
-- (up to 32 MB) and written as one segment, and segments are merged eight at a time, which
-- writes each token's list fewer times than FTS5's defaults (1 MB, four).
INSERT INTO post_text (post_text, rank) VALUES ('hashsize', 33554432);
INSERT INTO post_text (post_text, rank) VALUES ('automerge', 8);

-- Post quoting of a log: post quoting of log log_id quotes post quoted (">>quoted"), both held
-- by the log.
CREATE TABLE quotes (
  log_id INTEGER NOT NULL,
  quoted INTEGER NOT NULL,
  quoting INTEGER NOT NULL,
  PRIMARY KEY (log_id, quoted, quoting)
) WITHOUT ROWID;

-- How many posts of log log_id are of day day (days since 1970-01-01), for browsing by date.
CREATE TABLE log_days (
  day INTEGER NOT NULL,
  log_id INTEGER NOT NULL,
  posts INTEGER NOT NULL,
  PRIMARY KEY (day, log_id)
) WITHOUT ROWID;
CREATE INDEX log_days_by_log ON log_days (log_id);

-- What the archive was made with. 'unicode': the Unicode version of the ICU that made the
-- full-text index's search forms; a run under another version makes the index again, since a
-- row is deleted with the forms it was inserted with.
CREATE TABLE facts (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql";

// Runs every statement in sql up to the first that fails; rows they return are dropped, as there
// is no callback.
void run_sql(sqlite3* db, const char* sql, const char* what) {
  check_sqlite(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), what);
}

int pragma_value(sqlite3* db, const char* pragma) {
  statement s(db, pragma);
  statement_run scope(s);
  return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

}  // namespace

// The connection must already have the kelvra_bigram tokenizer registered, or creating post_text
// fails and the whole transaction is undone.
void create_schema(sqlite3* db) {
  // WAL: readers keep reading while a log is written, and a writer never waits for them.
  // Pages of 16 KiB: fewer of them to write for the full-text index's large rows.
  run_sql(db, "PRAGMA page_size = 16384", "making the archive");
  // Must come after page_size, which SQLite no longer lets change once the database is in WAL
  // mode, and before BEGIN, since the mode cannot be switched to WAL inside a transaction.
  run_sql(db, "PRAGMA journal_mode = WAL", "making the archive");
  // IMMEDIATE takes the write lock here, not at the first write. A failure to get it is thrown
  // outside the try block, where there is nothing to roll back yet.
  run_sql(db, "BEGIN IMMEDIATE", "making the archive");
  try {
    run_sql(db, schema_sql, "making the archive's tables");
    const std::string pragmas =
        "PRAGMA application_id = " + std::to_string(archive_application_id) +
        "; PRAGMA user_version = " + std::to_string(archive_schema_version);
    run_sql(db, pragmas.c_str(), "making the archive");
    run_sql(db, "COMMIT", "making the archive");
  } catch (...) {
    // Called directly, not through run_sql: SQLite may have rolled back by itself after some
    // errors, and the failure of this statement must not replace the exception being rethrown.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void check_schema(sqlite3* db, const std::string& path) {
  int id = 0;
  int version = 0;
  try {
    // SQLite opens a file lazily, so this first read is where a file that is no database shows
    // itself.
    id = pragma_value(db, "PRAGMA application_id");
    version = pragma_value(db, "PRAGMA user_version");
  } catch (const archive_error&) {
    throw archive_error(path + ": not an archive of kelvra (not an SQLite database, or damaged): " +
                        sqlite3_errmsg(db));
  }
  // Tested before the version, because user_version means nothing in another program's file. An
  // empty database has id 0 and is refused here too.
  if (id != archive_application_id) {
    throw archive_error(path + ": not an archive of kelvra (another program's database)");
  }
  if (version > archive_schema_version) {
    throw archive_error(path + ": made by a newer kelvra (archive version " +
                        std::to_string(version) + ", this one reads " +
                        std::to_string(archive_schema_version) + ")");
  }
  if (version < archive_schema_version) {
    throw archive_error(path + ": an archive of version " + std::to_string(version) +
                        ", which this kelvra does not read: index into a new file with --db");
  }
}

}  // namespace kelvra::archive
