#pragma once
// Memory running out, on demand: while a large_allocations_fail object that is switched on
// lives, every operator new of at least large_allocation bytes on its thread throws
// std::bad_alloc, and every SysReAllocStringLen to a string of that many bytes fails. A test
// program gets this by linking large_allocations_fail.cpp, which replaces the global operator
// new and delete and the program's import of SysReAllocStringLen.
#include <cstddef>

namespace kelvra::testing_support {

inline constexpr std::size_t large_allocation = 256 * 1024;

class large_allocations_fail {
 public:
  explicit large_allocations_fail(bool on) noexcept;
  ~large_allocations_fail();
  large_allocations_fail(const large_allocations_fail&) = delete;
  large_allocations_fail& operator=(const large_allocations_fail&) = delete;

 private:
  bool saved_;
};

}  // namespace kelvra::testing_support
