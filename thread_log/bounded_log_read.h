#pragma once
// The one bound on reading a thread log: no more than max_dat_file_size + 1 bytes are ever taken
// from a source, so a source of any size costs at most that much memory, and the byte past the
// limit tells a log that is too large from one that fits exactly. HandleFile, the search filter
// and kelvra read logs through it, from whatever source they have: a file, a stream, the
// inflated bytes of a gzip-compressed log.
#include <cstddef>
#include <cstdint>

#include "log_file.h"
#include "text.h"

namespace kelvra {

// The largest thread log accepted, in bytes; a log of one byte more is refused.
inline constexpr std::uint64_t max_dat_file_size = 1'048'576;

// What a bounded read asks of its source at most: one byte past the largest log.
inline constexpr std::size_t log_read_limit = static_cast<std::size_t>(max_dat_file_size) + 1;

// Passes a log's bytes on to `to` as a source hands them over, and counts them. The block that
// takes the count past max_dat_file_size is not passed on and ends the read: the log is too
// large. Throws what `to` throws.
class bounded_log_read final : public byte_consumer {
 public:
  explicit bounded_log_read(byte_consumer& to) noexcept : to_(to) {}

  bool take(byte_view block) override;
  bool too_large() const noexcept { return read_ > max_dat_file_size; }
  // Every byte the source handed over, the block past the limit included.
  std::uint64_t bytes_read() const noexcept { return read_; }

 private:
  byte_consumer& to_;
  std::uint64_t read_ = 0;
};

// What a bounded read found: what the source returned, and whether the log was too large.
template <class SourceResult>
struct bounded_read {
  SourceResult source;
  // Every byte the source handed over, the block past the limit included.
  std::uint64_t bytes_read = 0;

  bool too_large() const noexcept { return bytes_read > max_dat_file_size; }
};

// Has the source, read(at_most, consumer), hand a log's bytes to `to`, at most log_read_limit of
// them. Throws what the source or `to` throws.
template <class Source>
auto read_log_bounded(Source&& read, byte_consumer& to) {
  bounded_log_read counted(to);
  auto source = read(log_read_limit, counted);
  return bounded_read<decltype(source)>{source, counted.bytes_read()};
}

// Takes a file's bytes into memory, appended to out as they arrive.
class collected_bytes final : public byte_consumer {
 public:
  explicit collected_bytes(byte_text& out) noexcept : out_(out) {}
  bool take(byte_view block) override {
    out_.append(block);
    return true;
  }

 private:
  byte_text& out_;
};

}  // namespace kelvra
