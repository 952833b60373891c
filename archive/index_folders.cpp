// An index run: this thread walks the folders and hands each log to the writer of its shard
// (archive_shards.h); each writer, a thread of its own with its own connection, looks its logs
// up by path, has the new and changed ones read by a reader pool of its own and writes them in
// the order of the walk, then drops its logs gone from the folders.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <thread>

#include "archive.h"
#include "archive_shards.h"
#include "connection.h"
#include "log_walk.h"
#include "log_writer.h"
#include "reader_pool.h"

namespace kelvra::archive {

namespace {

// A test's way to stop a run at a chosen moment, from KELVRA_ARCHIVE_TEST_STOP:
// "kill-in-log:N" (SIGKILL with the N-th log of the run written but its transaction not
// committed), "kill-after-log:N" (SIGKILL just after a commit of it), "pause-in-log:N"
// (SIGSTOP with the N-th log written and not committed, until a SIGCONT). The logs are counted
// over all shards in the order they are written; the other shards stop wherever they are.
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

// What the threads of a run share: the observer, the counts, the test's stop; under one mutex.
class run_state {
 public:
  run_state(index_observer& observer) : observer_(observer), stop_(test_stop::from_environment()) {}

  void refuse(const std::string& path, const std::string& reason) {
    std::lock_guard lock(mutex_);
    ++summary_.logs_refused;
    observer_.refused(path, reason);
  }

  void found() {
    std::lock_guard lock(mutex_);
    ++summary_.logs_found;
  }

  void unchanged(const found_log_file& f) {
    std::lock_guard lock(mutex_);
    ++summary_.logs_unchanged;
    done(f);
  }

  void written(const found_log_file& f, std::size_t posts, bool removed) {
    std::lock_guard lock(mutex_);
    if (removed) {
      ++summary_.logs_removed;
      return;
    }
    ++summary_.logs_read;
    summary_.bytes_read += static_cast<std::uint64_t>(f.size);
    summary_.posts_written += posts;
    done(f);
  }

  // Counts a log written in its shard's open transaction; its number in the run.
  std::uint64_t count_written() {
    std::lock_guard lock(mutex_);
    return ++written_;
  }

  void totals(std::uint64_t logs, std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    progress_.logs_total = logs;
    progress_.bytes_total = bytes;
  }

  void finish_progress() {
    std::lock_guard lock(mutex_);
    observer_.progress(progress_);
  }

  index_summary summary() {
    std::lock_guard lock(mutex_);
    return summary_;
  }

  const test_stop& stop() const noexcept { return stop_; }

  // Set when a thread of the run failed: the others give up.
  std::atomic<bool> failed{false};

 private:
  void done(const found_log_file& f) {
    ++progress_.logs_done;
    progress_.bytes_done += static_cast<std::uint64_t>(f.size);
    const auto now = std::chrono::steady_clock::now();
    if (now - last_progress_ >= std::chrono::milliseconds(100)) {
      last_progress_ = now;
      observer_.progress(progress_);
    }
  }

  std::mutex mutex_;
  index_observer& observer_;
  const test_stop stop_;
  std::uint64_t written_ = 0;
  index_summary summary_;
  index_progress progress_;
  std::chrono::steady_clock::time_point last_progress_{};
};

struct run_failed {};

// The writer of one shard: a thread that takes the shard's logs in the order of the walk.
class shard_writer {
 public:
  shard_writer(database::connection& c, run_state& state, unsigned readers)
      : c_(c), state_(state), pool_(readers), limit_(2 * readers + 2) {
    check_sqlite(c_.db.get(),
                 sqlite3_exec(c_.db.get(),
                              "CREATE TEMP TABLE IF NOT EXISTS seen (path TEXT PRIMARY KEY); "
                              "DELETE FROM temp.seen",
                              nullptr, nullptr, nullptr),
                 "the archive's database");
    insert_seen_ = statement(c_.db.get(), "INSERT OR IGNORE INTO temp.seen (path) VALUES (?1)");
    was_seen_ = statement(c_.db.get(), "SELECT 1 FROM temp.seen WHERE path = ?1");
    transaction_size_ = std::max<std::uint64_t>(all_transactions_size / c_.shards, 2'000'000);
  }

  ~shard_writer() { finish({}, {}); }

  void start() {
    thread_ = std::thread([this] { work(); });
  }

  // Hands in the next log of the walk; waits while the shard has enough of them waiting.
  void hand(found_log_file f) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return waiting_.size() < waiting_limit || state_.failed; });
    if (state_.failed) return;
    waiting_.push_back(std::move(f));
    ready_.notify_one();
  }

  // Ends the walk: the writer writes what it holds, drops its logs gone from the roots (except
  // under the folders that could not be listed) and ends. Waits for it.
  void finish(std::vector<std::string> roots, std::vector<std::string> unlisted) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      closed_ = true;
      roots_ = std::move(roots);
      unlisted_ = std::move(unlisted);
    }
    ready_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  // Wakes the writer to see that the run failed.
  void wake() {
    std::lock_guard lock(mutex_);
    ready_.notify_one();
    room_.notify_all();
  }

  std::exception_ptr error;

 private:
  void work() {
    try {
      for (;;) {
        std::optional<found_log_file> next;
        bool closed = false;
        {
          std::unique_lock lock(mutex_);
          if (waiting_.empty() && pending_.empty()) {
            ready_.wait(lock, [&] { return !waiting_.empty() || closed_ || state_.failed; });
          }
          if (state_.failed) throw run_failed{};
          if (!waiting_.empty()) {
            next = std::move(waiting_.front());
            waiting_.pop_front();
            room_.notify_one();
          }
          closed = closed_;
        }
        if (next) {
          consider(std::move(*next));
        } else if (!pending_.empty()) {
          write_next();
        } else if (closed) {
          break;
        }
      }
      commit();
      for (const std::string& root : roots_) drop_gone(root);
    } catch (const run_failed&) {
      abandon();
    } catch (...) {
      abandon();
      error = std::current_exception();
      state_.failed = true;
    }
  }

  void consider(found_log_file f) {
    insert_seen_.bind(1, f.path).run();
    std::optional<std::int64_t> log_id;
    {
      statement_run scope(c_.find_log);
      c_.find_log.bind(1, f.path);
      if (c_.find_log.step()) {
        log_id = c_.find_log.integer(0);
        if (c_.find_log.integer(1) == f.size && c_.find_log.integer(2) == f.mtime) {
          if (!c_.find_log.is_null(3)) state_.refuse(f.path, std::string(c_.find_log.text(3)));
          state_.unchanged(f);
          return;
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

  // Drops the shard's logs under folder that the walk did not meet, except under a folder it
  // could not list.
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
      state_.written({}, 0, true);
    }
  }

  bool under_unlisted(const std::string& path) const {
    return std::any_of(unlisted_.begin(), unlisted_.end(), [&](const std::string& u) {
      return path.size() > u.size() && path.compare(0, u.size(), u) == 0 && path[u.size()] == '/';
    });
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
    if (!log.refusal.empty()) state_.refuse(p.file.path, log.refusal);
    state_.written(p.file, log.posts.size(), false);
  }

  // Each log is written whole inside a transaction that holds the shard's logs of about a
  // second or of a share of 16 MB, whichever comes first: a reader sees a log whole or not at
  // all, a run stopped at any moment loses at most the logs of the transactions it was in (the
  // next run writes them), and the full-text index is not flushed and merged once for every log.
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
    const std::uint64_t written = state_.count_written();
    const test_stop& stop = state_.stop();
    stop.in_log(written);
    transaction_bytes_ += static_cast<std::uint64_t>(p.file.size);
    if (transaction_bytes_ >= transaction_size_ ||
        std::chrono::steady_clock::now() - transaction_start_ >= transaction_time ||
        stop.commits_after(written)) {
      commit();
    }
    stop.after_log(written);
  }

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

  static constexpr std::uint64_t all_transactions_size = 16'000'000;
  static constexpr std::chrono::milliseconds transaction_time{1000};
  static constexpr std::size_t waiting_limit = 64;
  static constexpr std::uint64_t in_flight_bytes_limit = 3'000'000;

  database::connection& c_;
  run_state& state_;
  reader_pool pool_;
  std::size_t limit_;
  std::uint64_t transaction_size_ = 0;
  bool in_transaction_ = false;
  std::chrono::steady_clock::time_point transaction_start_{};
  std::uint64_t transaction_bytes_ = 0;
  std::uint64_t in_flight_bytes_ = 0;
  statement insert_seen_;
  statement was_seen_;
  std::deque<pending_log> pending_;

  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<found_log_file> waiting_;
  bool closed_ = false;
  std::vector<std::string> roots_;
  std::vector<std::string> unlisted_;
  std::thread thread_;
};

class index_run {
 public:
  index_run(database& db, index_observer& observer, const index_options& options)
      : state_(observer) {
    const unsigned readers = options.readers != 0
                                 ? options.readers
                                 : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    const auto shards = static_cast<unsigned>(db.shard_count());
    // The readers split over the shards, one at least each: a writer does most of the work.
    const unsigned per_shard = std::max(1u, readers / shards);
    for (std::size_t k = 0; k < db.shard_count(); ++k) {
      writers_.push_back(std::make_unique<shard_writer>(db.shard(k), state_, per_shard));
    }
  }

  ~index_run() {
    state_.failed = state_.failed || !finished_;
    for (auto& w : writers_) w->wake();
    writers_.clear();
  }

  void count(const std::vector<std::string>& folders) {
    std::uint64_t logs = 0;
    std::uint64_t bytes = 0;
    for (const std::string& folder : folders) {
      log_walk walk(folder, [](const std::string&, const std::string&) {});
      found_log_file f;
      while (walk.next(f)) {
        ++logs;
        bytes += static_cast<std::uint64_t>(f.size);
      }
    }
    state_.totals(logs, bytes);
  }

  void start() {
    for (auto& w : writers_) w->start();
  }

  void index(const std::string& folder) {
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (!std::filesystem::is_directory(status)) {
      state_.refuse(folder, error ? error.message() : "not a folder");
      unlisted_.push_back(folder);
      return;
    }
    log_walk walk(folder, [this](const std::string& f, const std::string& reason) {
      state_.refuse(f, "cannot list the folder: " + reason);
      unlisted_.push_back(f);
    });
    found_log_file f;
    while (walk.next(f) && !state_.failed) {
      state_.found();
      const std::size_t shard = shard_of_path(f.path, writers_.size());
      writers_[shard]->hand(std::move(f));
    }
  }

  // Has every writer finish; throws the first failure of one.
  index_summary finish(const std::vector<std::string>& roots) {
    for (auto& w : writers_) w->finish(roots, unlisted_);
    finished_ = true;
    for (auto& w : writers_) {
      if (w->error) std::rethrow_exception(w->error);
    }
    state_.finish_progress();
    return state_.summary();
  }

 private:
  run_state state_;
  std::vector<std::unique_ptr<shard_writer>> writers_;
  std::vector<std::string> unlisted_;
  bool finished_ = false;
};

}  // namespace

index_summary index_folders(database& db, const std::vector<std::string>& folders,
                            index_observer& observer, const index_options& options) {
  std::vector<std::string> roots;
  roots.reserve(folders.size());
  for (const std::string& folder : folders) roots.push_back(absolute_folder(folder));
  index_run run(db, observer, options);
  if (options.count_first) run.count(roots);
  run.start();
  for (const std::string& root : roots) run.index(root);
  return run.finish(roots);
}

}  // namespace kelvra::archive
