#pragma once
// The archive: every post of every thread log under the folders a user names, in one SQLite
// database, searched by the search language of search_query.h and read back by thread, by board,
// by day and by ID. What kelvra archive (the command) and its local page stand on; it knows
// nothing of terminals or HTTP. Every text in and out is UTF-8.
//
// A database object belongs to one thread at a time; several processes (and several database
// objects) may use one file at once: an index run writes one log per transaction, and readers
// see the archive as of the last log written, never a log in part.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "search_query.h"

namespace kelvra::archive {

// Why the archive cannot be used: it cannot be opened or created, it is not an archive of
// kelvra's (another program's database, or no database), it was made by a newer kelvra, or it is
// damaged. A command stops with status 2 on it, and the file is left as it is.
class archive_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// $XDG_DATA_HOME/kelvra/archive.sqlite, or ~/.local/share/kelvra/archive.sqlite when
// XDG_DATA_HOME is unset or not absolute. Throws archive_error when neither it nor HOME is set.
std::string default_database_path();

enum class open_mode {
  read,   // an archive that exists; nothing is written
  write,  // made (with its folder) when the file does not exist
};

class database {
 public:
  // Opens the archive at path. Throws archive_error (the file untouched) when it is no archive
  // of ours, is newer, or damaged, or, for open_mode::read, does not exist.
  static std::unique_ptr<database> open(const std::string& path, open_mode mode);
  ~database();
  database(const database&) = delete;
  database& operator=(const database&) = delete;

  const std::string& path() const noexcept;

  struct connection;  // the SQLite connection and its prepared statements
  connection& internals() noexcept { return *connection_; }

 private:
  explicit database(std::unique_ptr<connection> c) noexcept;
  std::unique_ptr<connection> connection_;
};

// ---- Indexing -------------------------------------------------------------------------------

struct index_progress {
  std::uint64_t logs_done = 0;
  std::uint64_t bytes_done = 0;  // of the logs' files, as they lie on disk
  // Known when the run counted the folders first (index_options::count_first); else 0.
  std::uint64_t logs_total = 0;
  std::uint64_t bytes_total = 0;
};

class index_observer {
 public:
  virtual ~index_observer() = default;
  // A file named like a log that is none, or could not be read, with the reason for the user;
  // a folder that could not be listed (its logs are kept as they were indexed).
  virtual void refused(const std::string& path, const std::string& reason) = 0;
  // Called after each log, at most every 100 ms or so.
  virtual void progress(const index_progress&) {}
};

struct index_options {
  // Walk the folders once first to count the logs and their bytes, for a time left.
  bool count_first = false;
  // Threads that read and decode logs beside the one that writes; 0 picks up to 4.
  unsigned readers = 0;
};

struct index_summary {
  std::uint64_t logs_found = 0;      // files named *.dat or *.dat.gz, in any case
  std::uint64_t logs_read = 0;       // new or changed, read and written
  std::uint64_t logs_unchanged = 0;  // same size and modification time as when indexed
  std::uint64_t logs_removed = 0;    // indexed before, gone from the folders now
  std::uint64_t logs_refused = 0;    // reported to the observer (folders included)
  std::uint64_t bytes_read = 0;
  std::uint64_t posts_written = 0;
};

// Brings the archive up to date with the logs under folders: reads every log added or changed
// since it was indexed (size and modification time), drops the ones gone, one transaction per
// log. A run stopped at any moment leaves each log as it was before or after it. Throws
// archive_error when the database fails (damaged, disk full), std::bad_alloc.
index_summary index_folders(database& db, const std::vector<std::string>& folders,
                            index_observer& observer, const index_options& options = {});

// ---- Searching ------------------------------------------------------------------------------

// Where the matches of a snippet are: offset and length in bytes of its UTF-8 text.
struct text_mark {
  std::size_t offset = 0;
  std::size_t length = 0;
};

struct found_post {
  std::int64_t thread = 0;  // the thread's number in the archive (thread_of)
  std::string path;         // the log's file, absolute
  std::string board;        // "news", "game/41234"
  std::string thread_key;   // from the file name: "1234567890"
  std::string title;
  std::uint32_t number = 0;
  std::string name;
  std::string mail;
  std::string date;  // as the log writes it, without the ID
  std::string id;
  // The message's plain text around its first match, on one line, "…" where it is cut.
  std::string snippet;
  std::vector<text_mark> marks;
};

struct page_request {
  std::size_t skip = 0;
  std::size_t count = 20;
};

struct found_page {
  std::vector<found_post> posts;
  bool more = false;  // posts follow this page
};

// The posts the query matches, newest first (by the date each post carries; posts without a
// readable date last), a page of them. Throws archive_error.
found_page search(database& db, const search_query& query, const page_request& page);

// Every post the query matches, newest first, handed to take until it returns false.
void search_each(database& db, const search_query& query,
                 const std::function<bool(const found_post&)>& take);

// ---- Reading --------------------------------------------------------------------------------

struct thread_summary {
  std::int64_t thread = 0;
  std::string path;
  std::string board;
  std::string thread_key;
  std::string title;
  std::size_t posts = 0;
};

struct archived_post {
  std::uint32_t number = 0;
  std::string name;
  std::string mail;
  std::string date;
  std::string id;
  std::string message;  // plain text, a line break as LF
};

// A quote between two posts of one thread: post `from` quotes post `to` (">>to").
struct post_quote_link {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
};

std::optional<thread_summary> thread_of(database& db, std::int64_t thread);
// The thread of a board's log by its key, as a page's address names it.
std::optional<thread_summary> thread_by_key(database& db, std::string_view board,
                                            std::string_view thread_key);
// Every post of the thread in order (at most what a log of 1 MiB holds).
std::vector<archived_post> thread_posts(database& db, std::int64_t thread);
// Every quote of a post the thread holds, ordered by the quoted post, then the quoting one.
std::vector<post_quote_link> thread_quotes(database& db, std::int64_t thread);

// The posts whose ID is id, exactly, across the archive, newest first.
found_page posts_with_id(database& db, std::string_view id, const page_request& page);

struct board_summary {
  std::string board;
  std::size_t threads = 0;
  std::size_t posts = 0;
};
std::vector<board_summary> boards(database& db);

struct thread_page {
  std::vector<thread_summary> threads;
  bool more = false;
};
// A board's threads, newest key first.
thread_page board_threads(database& db, std::string_view board, const page_request& page);

struct day_summary {
  std::string day;  // "YYYY-MM-DD", in the logs' own time
  std::size_t posts = 0;
};
// The days that have posts, newest first, with how many (of one board, or all when empty).
std::vector<day_summary> days(database& db, std::string_view board);
// The posts of one day ("YYYY-MM-DD"), newest first. Throws query_error on a day that is none.
found_page posts_of_day(database& db, std::string_view day, const page_request& page);

}  // namespace kelvra::archive
