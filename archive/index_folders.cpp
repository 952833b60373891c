// An index run: the folders walked, each log looked up by path, the new and changed ones read
// by the reader pool and written by this thread one transaction per log, in the order of the
// walk, then the logs gone from the folders dropped.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <thread>

#include "archive.h"
#include "connection.h"
#include "log_walk.h"
#include "log_writer.h"
#include "reader_pool.h"

namespace kelvra::archive {

namespace {

// A test's way to stop a run at a chosen moment, from KELVRA_ARCHIVE_TEST_STOP:
// "kill-in-log:N" (SIGKILL with the N-th log of the run written but its transaction not
// committed), "kill-after-log:N" (SIGKILL just after a commit of it), "pause-in-log:N"
// (SIGSTOP with the N-th log written and not committed, until a SIGCONT).
struct test_stop {
  enum class kind { none, kill_in_log, kill_after_log, pause_in_log } what = kind::none;
  std::uint64_t log = 0;

  static test_stop from_environment() {
    test_stop stop;
    const char* value = std::getenv("KELVRA_ARCHIVE_TEST_STOP");
    if (value == nullptr) return stop;
    const std::string_view v(value);
    const std::size_t colon = v.find(':');
    const std::string_view name = v.substr(0, colon);
    if (colon == std::string_view::npos) return stop;
    stop.log = std::strtoull(value + colon + 1, nullptr, 10);
    if (name == "kill-in-log") stop.what = kind::kill_in_log;
    if (name == "kill-after-log") stop.what = kind::kill_after_log;
    if (name == "pause-in-log") stop.what = kind::pause_in_log;
    return stop;
  }

  void in_log(std::uint64_t written) const {
    if (written != log) return;
    if (what == kind::kill_in_log) raise(SIGKILL);
    if (what == kind::pause_in_log) raise(SIGSTOP);
  }
  void after_log(std::uint64_t written) const {
    if (written == log && what == kind::kill_after_log) raise(SIGKILL);
  }
  // The log after which the run commits, so that a kill after it finds it written.
  bool commits_after(std::uint64_t written) const {
    return written == log && what == kind::kill_after_log;
  }
};

struct pending_log {
  found_log_file file;
  std::optional<std::int64_t> log_id;
};

std::string absolute_folder(const std::string& folder) {
  std::string path = std::filesystem::absolute(folder).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

class index_run {
 public:
  index_run(database::connection& c, index_observer& observer, const index_options& options)
      : c_(c),
        observer_(observer),
        pool_(options.readers != 0 ? options.readers
                                   : std::clamp(std::thread::hardware_concurrency(), 1u, 4u)),
        limit_(2 * (options.readers != 0 ? options.readers : 4) + 2),
        stop_(test_stop::from_environment()) {
    check_sqlite(c_.db.get(),
                 sqlite3_exec(c_.db.get(),
                              "CREATE TEMP TABLE IF NOT EXISTS seen (path TEXT PRIMARY KEY); "
                              "DELETE FROM temp.seen",
                              nullptr, nullptr, nullptr),
                 "the archive's database");
    insert_seen_ = statement(c_.db.get(), "INSERT OR IGNORE INTO temp.seen (path) VALUES (?1)");
    was_seen_ = statement(c_.db.get(), "SELECT 1 FROM temp.seen WHERE path = ?1");
  }

  void count(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
      log_walk walk(folder, [](const std::string&, const std::string&) {});
      found_log_file f;
      while (walk.next(f)) {
        ++progress_.logs_total;
        progress_.bytes_total += static_cast<std::uint64_t>(f.size);
      }
    }
  }

  void index(const std::string& folder) {
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (!std::filesystem::is_directory(status)) {
      refuse(folder, error ? error.message() : "not a folder");
      unlisted_.push_back(folder);
      return;
    }
    log_walk walk(folder, [this](const std::string& f, const std::string& reason) {
      refuse(f, "cannot list the folder: " + reason);
      unlisted_.push_back(f);
    });
    found_log_file f;
    while (walk.next(f)) {
      ++summary_.logs_found;
      insert_seen_.bind(1, f.path).run();
      std::optional<std::int64_t> log_id;
      {
        statement_run scope(c_.find_log);
        c_.find_log.bind(1, f.path);
        if (c_.find_log.step()) {
          log_id = c_.find_log.integer(0);
          if (c_.find_log.integer(1) == f.size && c_.find_log.integer(2) == f.mtime) {
            ++summary_.logs_unchanged;
            if (!c_.find_log.is_null(3)) refuse(f.path, std::string(c_.find_log.text(3)));
            done(f);
            continue;
          }
        }
      }
      pool_.submit(f.path);
      in_flight_bytes_ += static_cast<std::uint64_t>(f.size);
      pending_.push_back({std::move(f), log_id});
      // A read log takes some thirty times its file in memory when its posts are tiny: the logs
      // in flight are bounded by their bytes too.
      while (pool_.in_flight() >= limit_ ||
             (in_flight_bytes_ > in_flight_bytes_limit && pool_.in_flight() > 1)) {
        write_next();
      }
    }
    while (!pending_.empty()) write_next();
    commit();
  }

  // Drops the logs under folder that the walk did not meet, except under a folder it could
  // not list.
  void drop_gone(const std::string& folder) {
    std::vector<std::int64_t> gone;
    {
      statement_run scope(c_.logs_under);
      c_.logs_under.bind(1, folder + "/").bind(2, folder + "0");
      while (c_.logs_under.step()) {
        const std::string path(c_.logs_under.text(1));
        if (under_unlisted(path)) continue;
        statement_run seen(was_seen_);
        was_seen_.bind(1, path);
        if (!was_seen_.step()) gone.push_back(c_.logs_under.integer(0));
      }
    }
    for (const std::int64_t id : gone) {
      in_transaction(c_, [&] {
        remove_log_content(c_, id);
        c_.delete_log.bind(1, id).run();
      });
      ++summary_.logs_removed;
    }
  }

  void finish_progress() { observer_.progress(progress_); }

  const index_summary& summary() const noexcept { return summary_; }

 private:
  void refuse(const std::string& path, const std::string& reason) {
    ++summary_.logs_refused;
    observer_.refused(path, reason);
  }

  bool under_unlisted(const std::string& path) const {
    return std::any_of(unlisted_.begin(), unlisted_.end(), [&](const std::string& u) {
      return path.size() > u.size() && path.compare(0, u.size(), u) == 0 && path[u.size()] == '/';
    });
  }

  void done(const found_log_file& f) {
    ++progress_.logs_done;
    progress_.bytes_done += static_cast<std::uint64_t>(f.size);
    const auto now = std::chrono::steady_clock::now();
    if (now - last_progress_ >= std::chrono::milliseconds(100)) {
      last_progress_ = now;
      observer_.progress(progress_);
    }
  }

  void write_next() {
    archived_log log = pool_.take();
    pending_log p = std::move(pending_.front());
    pending_.pop_front();
    in_flight_bytes_ -= static_cast<std::uint64_t>(p.file.size);
    try {
      write(p, log);
    } catch (const log_overflow&) {
      log = archived_log();
      log.refusal = log_overflow_reason;
      write(p, log);
    }
    if (!log.refusal.empty()) refuse(p.file.path, log.refusal);
    done(p.file);
  }

  // Each log is written whole inside a transaction that holds the logs of about a second or
  // of 16 MB, whichever comes first: a reader sees a log whole or not at all, a run stopped at
  // any moment loses at most the logs of the transaction it was in (the next run writes them),
  // and the full-text index is not flushed and merged once for every log.
  void write(const pending_log& p, const archived_log& log) {
    if (!in_transaction_) {
      c_.begin.run();
      in_transaction_ = true;
      transaction_start_ = std::chrono::steady_clock::now();
      transaction_bytes_ = 0;
    }
    c_.savepoint.run();
    try {
      write_log(c_, p.file, p.log_id, log);
    } catch (...) {
      c_.rollback_to.run();
      c_.release.run();
      throw;
    }
    c_.release.run();
    stop_.in_log(written_ + 1);
    ++written_;
    transaction_bytes_ += static_cast<std::uint64_t>(p.file.size);
    if (transaction_bytes_ >= transaction_size ||
        std::chrono::steady_clock::now() - transaction_start_ >= transaction_time ||
        stop_.commits_after(written_)) {
      commit();
    }
    stop_.after_log(written_);
    ++summary_.logs_read;
    summary_.bytes_read += static_cast<std::uint64_t>(p.file.size);
    summary_.posts_written += log.posts.size();
  }

 public:
  void commit() {
    if (!in_transaction_) return;
    c_.commit.run();
    in_transaction_ = false;
  }

  // Gives the open transaction up: the logs in it are written by the next run.
  void abandon() noexcept {
    if (!in_transaction_) return;
    in_transaction_ = false;
    try {
      c_.rollback.run();
    } catch (...) {
    }
  }

 private:
  static constexpr std::uint64_t transaction_size = 16'000'000;
  static constexpr std::chrono::milliseconds transaction_time{1000};

  bool in_transaction_ = false;
  std::chrono::steady_clock::time_point transaction_start_{};
  std::uint64_t transaction_bytes_ = 0;
  database::connection& c_;
  index_observer& observer_;
  reader_pool pool_;
  std::size_t limit_;
  static constexpr std::uint64_t in_flight_bytes_limit = 3'000'000;
  std::uint64_t in_flight_bytes_ = 0;
  test_stop stop_;
  statement insert_seen_;
  statement was_seen_;
  std::deque<pending_log> pending_;
  std::vector<std::string> unlisted_;
  std::uint64_t written_ = 0;
  index_summary summary_;
  index_progress progress_;
  std::chrono::steady_clock::time_point last_progress_{};
};

}  // namespace

index_summary index_folders(database& db, const std::vector<std::string>& folders,
                            index_observer& observer, const index_options& options) {
  std::vector<std::string> roots;
  roots.reserve(folders.size());
  for (const std::string& folder : folders) roots.push_back(absolute_folder(folder));
  index_run run(db.internals(), observer, options);
  if (options.count_first) run.count(roots);
  try {
    for (const std::string& root : roots) run.index(root);
  } catch (...) {
    run.abandon();
    throw;
  }
  for (const std::string& root : roots) run.drop_gone(root);
  run.finish_progress();
  return run.summary();
}

}  // namespace kelvra::archive
