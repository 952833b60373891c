/*
 * Reads logs on several threads and gives them back in the order they came. submit() numbers each
 * path, work() stores the result under that number, and take() waits for the lowest number not yet
 * taken, even when later ones are ready.
 */
#include "reader_pool.h"

#include <new>

namespace kelvra::archive {

reader_pool::reader_pool(unsigned threads) {
  for (unsigned k = 0; k < threads; ++k) threads_.emplace_back([this] { work(); });
}

reader_pool::~reader_pool() {
  {
    // The lock is released before the joins, because the workers need it to finish.
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  jobs_ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void reader_pool::submit(std::string path) {
  {
    std::lock_guard lock(mutex_);
    jobs_.emplace_back(submitted_++, std::move(path));
  }
  jobs_ready_.notify_one();
}

archived_log reader_pool::take() {
  std::unique_lock lock(mutex_);
  const std::uint64_t wanted = taken_;
  result_ready_.wait(lock, [&] { return results_.contains(wanted); });
  archived_log log = std::move(results_.at(wanted));
  results_.erase(wanted);
  ++taken_;
  return log;
}

void reader_pool::work() {
  for (;;) {
    std::pair<std::uint64_t, std::string> job;
    {
      std::unique_lock lock(mutex_);
      jobs_ready_.wait(lock, [&] { return closing_ || !jobs_.empty(); });
      // Jobs still queued at closing are read before the thread ends.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    archived_log log;
    try {
      log = read_archived_log(job.second);
    } catch (const std::bad_alloc&) {
      // The number still needs a result, or take() would wait for it forever.
      log = archived_log();
      log.refusal = "out of memory";
    }
    {
      std::lock_guard lock(mutex_);
      results_.emplace(job.first, std::move(log));
    }
    result_ready_.notify_all();
  }
}

}  // namespace kelvra::archive
