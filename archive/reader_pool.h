#pragma once
// The threads of an index run that read logs (file, decoding, posts, search forms) while the
// writer writes the ones before: logs are handed in, in order, and taken out in the same order,
// at most `limit` of them in flight, so memory stays at a few logs whatever the archive's size.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archived_log.h"

namespace kelvra::archive {

class reader_pool {
 public:
  explicit reader_pool(unsigned threads);
  ~reader_pool();
  reader_pool(const reader_pool&) = delete;
  reader_pool& operator=(const reader_pool&) = delete;

  // Hands in the next log to read.
  void submit(std::string path);
  // How many are handed in and not taken out.
  std::size_t in_flight() const noexcept { return submitted_ - taken_; }
  // The oldest log handed in and not taken out, read; waits for it.
  archived_log take();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable jobs_ready_;
  std::condition_variable result_ready_;
  std::deque<std::pair<std::uint64_t, std::string>> jobs_;
  std::map<std::uint64_t, archived_log> results_;
  bool closing_ = false;
  std::uint64_t submitted_ = 0;
  std::uint64_t taken_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace kelvra::archive
