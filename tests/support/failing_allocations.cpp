/*
 * Decides for each thread whether an allocation is to fail, and has operator new ask before it
 * calls malloc. The guard objects set two thread-local variables and put back what they found, so
 * nested guards must end in reverse order, on the thread that made them.
 */
#include "failing_allocations.h"

#include <cstdlib>
#include <new>

namespace kelvra::testing_support {
namespace {
thread_local bool large_failing = false;
thread_local nth_allocation_fails* counting = nullptr;
}  // namespace

large_allocations_fail::large_allocations_fail(bool on) noexcept : saved_(large_failing) {
  large_failing = on;
}

large_allocations_fail::~large_allocations_fail() { large_failing = saved_; }

nth_allocation_fails::nth_allocation_fails(std::size_t failing, bool later_ones_fail) noexcept
    : failing_(failing), later_ones_fail_(later_ones_fail), saved_(counting) {
  counting = this;
}

nth_allocation_fails::~nth_allocation_fails() { counting = saved_; }

allocations_uncounted::allocations_uncounted() noexcept : saved_(counting) { counting = nullptr; }

allocations_uncounted::~allocations_uncounted() { counting = saved_; }

bool nth_allocation_fails::fails_next() noexcept {
  if (counted_ >= failing_) return later_ones_fail_;
  // With failing_ 3, the first two calls return false and the third true; counted_ then stays at
  // 3.
  return ++counted_ == failing_;
}

bool allocation_fails(std::size_t size) noexcept {
  // Tested first, so an allocation refused for its size does not advance the count.
  if (large_failing && size >= large_allocation) return true;
  return counting != nullptr && counting->fails_next();
}

}  // namespace kelvra::testing_support

// The program's allocation functions: malloc and free, but for the allocations made to fail.
void* operator new(std::size_t size) {
  if (kelvra::testing_support::allocation_fails(size)) throw std::bad_alloc();
  // malloc(0) may return null, which would pass for memory running out.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
