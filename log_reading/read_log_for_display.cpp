#include "read_log_for_display.h"

#include <algorithm>
#include <memory>

#include "bounded_log_read.h"
#include "inflate_bounded.h"
#include "regular_file.h"

namespace kelvra {

namespace {

// The first read: enough for the magic bytes, and room for most logs at once.
constexpr std::size_t first_block = 64 * 1024;

// A plain file as a source: its first bytes, already read, then the rest a block at a time, until
// the file ends, at_most bytes have been handed on or `to` wants no more.
void read_plain(byte_view start, regular_file& file, std::size_t at_most, byte_consumer& to) {
  const byte_view first = start.substr(0, std::min(start.size(), at_most));
  if (!first.empty() && !to.take(first)) return;
  // A shorter first read was the whole file.
  if (file.read_failed() || start.size() < first_block) return;
  const std::unique_ptr<char[]> block(new char[first_block]);
  for (std::size_t handed = first.size(); handed < at_most;) {
    const std::size_t step = std::min(first_block, at_most - handed);
    const std::size_t got = file.read(block.get(), step);
    if (got > 0 && !to.take(byte_view(block.get(), got))) return;
    if (got < step) return;
    handed += got;
  }
}

std::string too_large() { return "larger than " + std::to_string(max_dat_file_size) + " bytes"; }

}  // namespace

display_log read_log_for_display(const std::string& name) {
  display_log result;
  regular_file file(name);
  if (file.status() != regular_file::state::open) {
    result.refusal = file.reason();
    return result;
  }
  byte_text start(first_block, '\0');
  start.resize(file.read(start.data(), start.size()));
  collected_bytes collected(result.bytes);
  if (starts_as_gzip(start)) {
    const auto read = read_log_bounded(
        [&](std::size_t at_most, byte_consumer& to) {
          return inflate_bounded(start, file, at_most, to);
        },
        collected);
    switch (read.source) {
      case inflated::whole:
      case inflated::at_the_bound:
        break;  // the size decides below
      case inflated::damaged:
        result.refusal = "damaged gzip data";
        break;
      case inflated::read_failed:
        result.refusal = file.reason();
        break;
    }
    if (result.refusal.empty() && read.too_large()) result.refusal = too_large();
  } else {
    // Room for the size the file reported is made at once.
    result.bytes.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(log_read_limit, file.opened_size() + 1)));
    const auto read = read_log_bounded(
        [&](std::size_t at_most, byte_consumer& to) {
          read_plain(start, file, at_most, to);
          return file.read_failed();
        },
        collected);
    if (read.source) {
      result.refusal = file.reason();
    } else if (read.too_large()) {
      result.refusal = too_large();
    }
  }
  // A refused log hands out no part of itself.
  if (!result.refusal.empty()) result.bytes = byte_text();
  return result;
}

}  // namespace kelvra
