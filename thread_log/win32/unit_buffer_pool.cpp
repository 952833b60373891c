#include "unit_buffer_pool.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "critical_section_guard.h"

namespace kelvra {

unit_buffer_pool::unit_buffer_pool() noexcept {
  InitializeCriticalSection(&lock_);
  try {
    kept_.reserve(max_kept);
  } catch (const std::bad_alloc&) {
    // Without room to keep them, buffers are freed when given back.
  }
}

unit_buffer_pool::~unit_buffer_pool() { DeleteCriticalSection(&lock_); }

unit_buffer unit_buffer_pool::take(std::size_t units) {
  {
    const critical_section_guard guard(lock_);
    // The smallest that fits, so that a larger one stays for a larger log.
    auto fits = kept_.end();
    for (auto b = kept_.begin(); b != kept_.end(); ++b) {
      if (b->size >= units && (fits == kept_.end() || b->size < fits->size)) fits = b;
    }
    if (fits != kept_.end()) {
      unit_buffer taken = std::move(*fits);
      kept_.erase(fits);
      return taken;
    }
  }
  // Left uninitialised: the decoder writes every unit the text holds.
  unit_buffer made;
  made.units.reset(new char16_t[units]);
  made.size = units;
  return made;
}

void unit_buffer_pool::give_back(unit_buffer&& buffer) noexcept {
  if (!buffer.units || buffer.size > max_kept_units) return;
  const critical_section_guard guard(lock_);
  if (kept_.size() < kept_.capacity()) {
    kept_.push_back(std::move(buffer));
    return;
  }
  // A full pool keeps its larger buffers: the smallest is swapped out, and the caller frees it.
  const auto smallest =
      std::min_element(kept_.begin(), kept_.end(),
                       [](const unit_buffer& a, const unit_buffer& b) { return a.size < b.size; });
  if (smallest != kept_.end() && smallest->size < buffer.size) std::swap(*smallest, buffer);
}

void unit_buffer_pool::make_room(unit_buffer& buffer, std::size_t offset, std::size_t kept,
                                 std::size_t units) {
  if (buffer.size >= units) return;
  unit_buffer grown = take(units);
  if (kept > 0) {
    std::memcpy(grown.units.get() + offset, buffer.units.get() + offset, kept * sizeof(char16_t));
  }
  std::swap(buffer, grown);
  give_back(std::move(grown));
}

unit_buffer_pool& unit_buffer_pool::of_module() noexcept {
  static unit_buffer_pool pool;
  return pool;
}

}  // namespace kelvra
