#pragma once
// Buffers of UTF-16 units kept from one log to the next (HandleFile's calls, the search filter's
// objects), so that a log's text is decoded into memory already in use. Under Wine a new block
// of 128 KiB or more is a mapping of its own, whose every page faults when first written and is
// given back when the block is freed: a 64 KiB log's text (a BSTR of 128 KiB) cost about 32 us
// of a 188 us HandleFile call that way.
// Thread-safe; what it keeps is bounded (max_kept buffers of at most max_kept_units units).
#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace kelvra {

struct unit_buffer {
  std::unique_ptr<char16_t[]> units;
  std::size_t size = 0;
};

class unit_buffer_pool {
 public:
  static constexpr std::size_t max_kept = 2;
  // A 512 KiB log's text, with the few units a BSTR adds: most logs are far shorter, and the
  // pool keeps at most 2 MiB. A longer log's text is new memory, freed after its call.
  static constexpr std::size_t max_kept_units = (std::size_t{1} << 19) + 16;

  unit_buffer_pool() noexcept;
  ~unit_buffer_pool();
  unit_buffer_pool(const unit_buffer_pool&) = delete;
  unit_buffer_pool& operator=(const unit_buffer_pool&) = delete;

  // A buffer of at least units units, its contents undefined: a kept one large enough, or a
  // new one. Throws std::bad_alloc only.
  unit_buffer take(std::size_t units);
  // Keeps buffer for a later take, unless it is too large to keep; a full pool keeps the larger
  // of buffer and its smallest. What it does not keep is left in buffer, for the caller to free.
  void give_back(unit_buffer&& buffer) noexcept;

  // Makes buffer at least units units long, keeping the kept units at offset; a buffer it grows
  // from is given back. Throws std::bad_alloc only.
  void make_room(unit_buffer& buffer, std::size_t offset, std::size_t kept, std::size_t units);

  // The pool of the module (the component's DLL, the filter's).
  static unit_buffer_pool& of_module() noexcept;

 private:
  CRITICAL_SECTION lock_;
  std::vector<unit_buffer> kept_;  // reserved for max_kept, so giving back never allocates
};

}  // namespace kelvra
