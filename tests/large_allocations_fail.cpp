#include "large_allocations_fail.h"

#include <cstdlib>
#include <new>

namespace kelvra::testing_support {
namespace {
thread_local bool failing = false;
}  // namespace

large_allocations_fail::large_allocations_fail(bool on) noexcept : saved_(failing) { failing = on; }

large_allocations_fail::~large_allocations_fail() { failing = saved_; }

}  // namespace kelvra::testing_support

// The program's allocation functions: malloc and free, but for the large allocations refused.
void* operator new(std::size_t size) {
  if (kelvra::testing_support::failing && size >= kelvra::testing_support::large_allocation) {
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
