#include "read_log_for_display.h"

#include <algorithm>

#include "index_record.h"
#include "inflate_bounded.h"
#include "regular_file.h"

namespace kelvra {

namespace {

// One byte past the limit tells a log that is too large from one that fits exactly.
constexpr std::size_t read_bound = max_dat_file_size + 1;

// The first read: enough for the magic bytes, and room for most logs at once.
constexpr std::size_t first_block = 64 * 1024;

// Appends the rest of a plain file to out until out holds read_bound bytes or the file ends.
// Room for the size the file reported is made at once; beyond it out grows a block at a time.
void read_rest(regular_file& file, byte_text& out) {
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(read_bound, file.opened_size() + 1)));
  while (out.size() < read_bound) {
    const std::size_t used = out.size();
    const std::size_t room = out.capacity() > used ? out.capacity() - used : first_block;
    const std::size_t step = std::min(room, read_bound - used);
    out.resize(used + step);
    const std::size_t got = file.read(out.data() + used, step);
    out.resize(used + got);
    if (got < step) return;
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
  if (starts_as_gzip(start)) {
    switch (inflate_bounded(start, file, read_bound, result.bytes)) {
      case inflated::whole: break;
      case inflated::at_the_bound: break;  // the size decides below
      case inflated::damaged: result.refusal = "damaged gzip data"; break;
      case inflated::read_failed: result.refusal = file.reason(); break;
    }
  } else {
    result.bytes = std::move(start);
    if (!file.read_failed() && result.bytes.size() == first_block) read_rest(file, result.bytes);
    if (file.read_failed()) result.refusal = file.reason();
  }
  if (result.refusal.empty() && result.bytes.size() > max_dat_file_size) result.refusal = too_large();
  // A refused log hands out no part of itself.
  if (!result.refusal.empty()) result.bytes = byte_text();
  return result;
}

}  // namespace kelvra
