// Opening the archive: the database file made or checked, the tokenizer registered, every
// statement prepared.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include <unicode/uversion.h>
#include <unicode/uchar.h>

#include "bigram_tokenizer.h"
#include "search_form.h"
#include "utf8_encode.h"
#include "connection.h"
#include "schema.h"
#include "utf8_text.h"

namespace kelvra::archive {

namespace {

// An unset variable and one set to nothing both come back as an empty string, so callers need a
// single test for either.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

// With XDG_DATA_HOME unset and HOME=/home/u this gives /home/u/.local/share/kelvra/archive.sqlite.
// Only the path is built here; nothing on disk is looked at or made.
std::string default_database_path() {
  std::string data = environment("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME counts as unset, as the XDG rules have it; otherwise the archive's
  // place would change with the working directory. The empty test comes first, so data[0] is a
  // real character.
  if (data.empty() || data[0] != '/') {
    const std::string home = environment("HOME");
    if (home.empty())
      throw archive_error("neither XDG_DATA_HOME nor HOME is set: name the archive with --db");
    data = home + "/.local/share";
  }
  return data + "/kelvra/archive.sqlite";
}

// Preparing compiles each statement against the database, so the tables must exist and the
// tokenizer must be registered on this connection before it runs; a failure surfaces in open as an
// archive_error. The class must declare db ahead of the statements, since members are initialized
// in declaration order. BEGIN IMMEDIATE takes the write lock at once, so any waiting happens
// there. FTS5's 'delete' command needs the very texts that were indexed, which is why
// log_post_texts must be read before delete_posts removes the rows. Lookups for readers skip logs
// that carry a refusal.
database::connection::connection(std::string p, unique_sqlite d)
    : path(std::move(p)),
      db(std::move(d)),
      begin(db.get(), "BEGIN IMMEDIATE"),
      commit(db.get(), "COMMIT"),
      rollback(db.get(), "ROLLBACK"),
      savepoint(db.get(), "SAVEPOINT log"),
      release(db.get(), "RELEASE log"),
      rollback_to(db.get(), "ROLLBACK TO log"),
      find_log(db.get(), "SELECT id, size, mtime, refusal FROM logs WHERE path = ?1"),
      insert_log(db.get(),
                 "INSERT INTO logs (path, size, mtime, refusal, board, thread_key, title, posts, "
                 "title_form, board_form) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"),
      update_log(db.get(),
                 "UPDATE logs SET path = ?1, size = ?2, mtime = ?3, refusal = ?4, board = ?5, "
                 "thread_key = ?6, title = ?7, posts = ?8, title_form = ?9, board_form = ?10 "
                 "WHERE id = ?11"),
      delete_log(db.get(), "DELETE FROM logs WHERE id = ?1"),
      log_post_texts(db.get(), "SELECT key, name, message FROM posts WHERE log_id = ?1"),
      delete_post_text(db.get(),
                       "INSERT INTO post_text (post_text, rowid, message, name) "
                       "VALUES ('delete', ?1, ?2, ?3)"),
      delete_posts(db.get(), "DELETE FROM posts WHERE log_id = ?1"),
      delete_quotes(db.get(), "DELETE FROM quotes WHERE log_id = ?1"),
      delete_days(db.get(), "DELETE FROM log_days WHERE log_id = ?1"),
      last_key_between(db.get(), "SELECT max(key) FROM posts WHERE key BETWEEN ?1 AND ?2"),
      insert_post(db.get(),
                  "INSERT INTO posts (key, log_id, number, name, mail, date, id, message) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
      insert_post_text(db.get(),
                       "INSERT INTO post_text (rowid, message, name) VALUES (?1, ?2, ?3)"),
      insert_quote(db.get(),
                   "INSERT OR IGNORE INTO quotes (log_id, quoted, quoting) VALUES (?1, ?2, ?3)"),
      insert_day(db.get(), "INSERT INTO log_days (day, log_id, posts) VALUES (?1, ?2, ?3)"),
      logs_under(db.get(), "SELECT id, path FROM logs WHERE path > ?1 AND path < ?2"),
      fact(db.get(), "SELECT value FROM facts WHERE name = ?1"),
      set_fact(db.get(), "INSERT OR REPLACE INTO facts (name, value) VALUES (?1, ?2)"),
      every_post_text(db.get(), "SELECT key, name, message FROM posts"),
      clear_post_text(db.get(), "INSERT INTO post_text (post_text) VALUES ('delete-all')"),
      text_matches(
          db.get(),
          "SELECT rowid FROM post_text WHERE post_text MATCH ?1 AND rowid BETWEEN ?2 AND ?3 "
          "ORDER BY rowid DESC"),
      id_matches(db.get(),
                 "SELECT key FROM posts WHERE id = ?1 AND id <> '' AND key BETWEEN ?2 AND ?3 "
                 "ORDER BY key DESC"),
      all_posts(db.get(), "SELECT key FROM posts WHERE key BETWEEN ?1 AND ?2 ORDER BY key DESC"),
      post_by_key(db.get(),
                  "SELECT log_id, number, name, mail, date, id, message FROM posts WHERE key = ?1"),
      log_by_id(db.get(),
                "SELECT path, board, thread_key, title, title_form, board_form, posts FROM logs "
                "WHERE id = ?1 AND refusal IS NULL"),
      thread_by_key(db.get(),
                    "SELECT id FROM logs WHERE board = ?1 AND thread_key = ?2 AND refusal IS NULL "
                    "ORDER BY path LIMIT 1"),
      thread_posts(db.get(),
                   "SELECT number, name, mail, date, id, message FROM posts WHERE log_id = ?1 "
                   "ORDER BY number"),
      thread_quotes(
          db.get(),
          "SELECT quoting, quoted FROM quotes WHERE log_id = ?1 ORDER BY quoted, quoting"),
      boards(db.get(),
             "SELECT board, count(*), sum(posts) FROM logs WHERE refusal IS NULL GROUP BY board "
             "ORDER BY board"),
      board_threads(db.get(),
                    "SELECT id, path, thread_key, title, posts FROM logs WHERE board = ?1 AND "
                    "refusal IS NULL ORDER BY thread_key DESC, path LIMIT ?2 OFFSET ?3"),
      days_all(db.get(), "SELECT day, sum(posts) FROM log_days GROUP BY day ORDER BY day DESC"),
      days_of_board(db.get(),
                    "SELECT d.day, sum(d.posts) FROM log_days d JOIN logs l ON l.id = d.log_id "
                    "WHERE l.board = ?1 GROUP BY d.day ORDER BY d.day DESC") {}

// The full-text index holds search forms, and a query finds them only while both sides are formed
// alike. The Unicode version of the ICU in use is therefore kept in facts under 'unicode'; when it
// differs, or none is written yet, the index is filled again from the plain texts in posts. On a
// new archive that loop has no rows and only the version is stored.
void check_unicode_version(database::connection& c) {
  UVersionInfo version;
  u_getUnicodeVersion(version);
  char text[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(version, text);
  {
    statement_run scope(c.fact);
    c.fact.bind(1, "unicode");
    if (c.fact.step() && c.fact.text(0) == text) return;
  }
  // Clearing, refilling and storing the version belong in one transaction: if the version were
  // written apart from the index, a stopped run could leave a half-filled index marked as current.
  in_transaction(c, [&] {
    c.clear_post_text.run();
    statement_run scope(c.every_post_text);
    while (c.every_post_text.step()) {
      // The rowid is the post's key, which is how a match leads back to its row in posts. The
      // columns cross over here: the query yields name then message, the insert takes message as
      // ?2 and name as ?3.
      c.insert_post_text.bind(1, c.every_post_text.integer(0));
      c.insert_post_text.bind(
          2, to_utf8(search_form(utf16_from_stored_utf8(c.every_post_text.text(2)))));
      c.insert_post_text.bind(
          3, to_utf8(search_form(utf16_from_stored_utf8(c.every_post_text.text(1)))));
      c.insert_post_text.run();
    }
    c.set_fact.bind(1, "unicode").bind(2, text).run();
  });
}

// Remembers each log's facts in logs_seen, so a page with many posts of one thread reads them
// once. The reference lasts only until that entry is erased or the map is cleared, which a later
// call may do: copy what must outlive it.
const log_facts& facts_of_log(database::connection& c, std::int64_t log_id) {
  if (const auto found = c.logs_seen.find(log_id); found != c.logs_seen.end()) return found->second;
  // Enough for any page; a search over more logs reads their facts again.
  if (c.logs_seen.size() >= 65'536) c.logs_seen.clear();
  log_facts facts;
  {
    statement_run scope(c.log_by_id);
    c.log_by_id.bind(1, log_id);
    // A log that is gone or was refused yields no row. Its facts stay empty and are remembered all
    // the same, and callers tell the case by the empty path.
    if (c.log_by_id.step()) {
      facts.path = c.log_by_id.text(0);
      facts.board = c.log_by_id.text(1);
      facts.thread_key = c.log_by_id.text(2);
      facts.title = c.log_by_id.text(3);
      facts.title_form = utf16_from_stored_utf8(c.log_by_id.text(4));
      facts.board_form = utf16_from_stored_utf8(c.log_by_id.text(5));
    }
  }
  return c.logs_seen.emplace(log_id, std::move(facts)).first->second;
}

database::database(std::unique_ptr<connection> c) noexcept : connection_(std::move(c)) {}

// Defaulted here and not in archive.h, because destroying the unique_ptr needs the full type of
// connection, which that header only declares.
database::~database() = default;

const std::string& database::path() const noexcept { return connection_->path; }

// The steps depend on one another: the file is looked at, opened, given the tokenizer, its schema
// checked or created, and only then are the statements prepared, which need both tokenizer and
// schema. The Unicode check comes last because it runs on those statements.
std::unique_ptr<database> database::open(const std::string& path, open_mode mode) {
  struct stat facts {};
  const bool exists = ::stat(path.c_str(), &facts) == 0;
  // Only ENOENT means that there is no archive yet. Another failure, such as a folder that may not
  // be searched, is reported, so that it isn't taken for leave to create one.
  if (!exists && errno != ENOENT) throw archive_error(path + ": " + std::strerror(errno));
  if (!exists && mode == open_mode::read) {
    throw archive_error(path + ": no archive there yet (kelvra archive index makes it)");
  }
  // stat follows symbolic links, so a link to a regular file passes, while a folder or a device is
  // refused before SQLite touches it.
  if (exists && !S_ISREG(facts.st_mode)) throw archive_error(path + ": not a regular file");
  if (!exists) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) throw archive_error(path + ": cannot make its folder: " + error.message());
  }

  sqlite3* raw = nullptr;
  // SQLITE_OPEN_CREATE is given only when the file was absent, so an existing archive that
  // vanishes after the stat gives an error and not a new, empty database.
  int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
  int code = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // SQLite usually hands out a connection even when opening fails. Owning it at once gets it
  // closed on each path and keeps its error message readable below.
  unique_sqlite db(raw);
  if (code == SQLITE_CANTOPEN && mode == open_mode::read) {
    // A file the user may only read is still searched.
    db.reset();
    code = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    db.reset(raw);
  }
  if (code != SQLITE_OK) {
    // The handle is null when SQLite could not even allocate it; the text then comes from the code
    // alone.
    throw archive_error(path +
                        ": cannot open: " + (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(code)));
  }
  sqlite3_extended_result_codes(db.get(), 1);
  // An index run holds the write lock for one log at a time: wait for it rather than fail.
  sqlite3_busy_timeout(db.get(), 30'000);
  // Tokenizers are registered per connection, not stored in the file, so each open repeats this,
  // before the full-text table is used.
  check_sqlite(db.get(), register_bigram_tokenizer(db.get()), "registering the tokenizer");
  // exists still tells how things stood before the open, which may itself have made the file.
  if (exists) {
    check_schema(db.get(), path);
  } else {
    create_schema(db.get());
  }
  // A negative cache_size counts KiB, so -65536 is a page cache of 64 MiB, meant for the run that
  // writes.
  if (mode == open_mode::write) {
    // In WAL, NORMAL loses no committed log on a crash of the program, only on one of the system.
    check_sqlite(db.get(),
                 sqlite3_exec(db.get(), "PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536",
                              nullptr, nullptr, nullptr),
                 path);
  }
  std::unique_ptr<connection> c;
  // Statements that do not compile mean that tables or columns are not as expected although the
  // schema check passed, hence the hint at damage.
  try {
    c = std::make_unique<connection>(path, std::move(db));
  } catch (const archive_error& e) {
    throw archive_error(path + ": not a usable archive (damaged?): " + e.what());
  }
  // A refresh of the index writes, so a reader skips the check and searches the index as it
  // stands.
  if (mode == open_mode::write) {
    try {
      check_unicode_version(*c);
    } catch (const archive_error& e) {
      throw archive_error(path + ": " + e.what());
    }
  }
  // std::make_unique cannot reach the private constructor, so new is called here, inside a member.
  return std::unique_ptr<database>(new database(std::move(c)));
}

}  // namespace kelvra::archive
