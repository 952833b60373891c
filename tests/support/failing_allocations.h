#pragma once
// Memory running out, on demand, on the calling thread only. A test program gets this by
// linking failing_allocations.cpp, which replaces the global operator new and delete; where it
// also registers a com_allocation_spy, the platform's COM allocations (BSTRs, CoTaskMem
// strings) fail alike.
#include <cstddef>

namespace kelvra::testing_support {

inline constexpr std::size_t large_allocation = 256 * 1024;

// While one that is switched on lives, every allocation of at least large_allocation bytes on
// its thread fails.
class large_allocations_fail {
 public:
  explicit large_allocations_fail(bool on) noexcept;
  ~large_allocations_fail();
  large_allocations_fail(const large_allocations_fail&) = delete;
  large_allocations_fail& operator=(const large_allocations_fail&) = delete;

 private:
  bool saved_;
};

// While it lives, counts the allocations made on its thread and fails the one numbered
// failing (1: the first), and with later_ones_fail every one after it too. Running a piece of
// code with failing = 1, 2, ... until failed() stays false reaches every allocation it makes.
class nth_allocation_fails {
 public:
  nth_allocation_fails(std::size_t failing, bool later_ones_fail) noexcept;
  ~nth_allocation_fails();
  nth_allocation_fails(const nth_allocation_fails&) = delete;
  nth_allocation_fails& operator=(const nth_allocation_fails&) = delete;

  // Whether the allocation numbered failing was reached (and failed).
  bool failed() const noexcept { return counted_ >= failing_; }
  std::size_t allocations() const noexcept { return counted_; }

 private:
  friend bool allocation_fails(std::size_t size) noexcept;
  bool fails_next() noexcept;

  std::size_t failing_;
  bool later_ones_fail_;
  std::size_t counted_ = 0;
  nth_allocation_fails* saved_;
};

// While it lives, the allocations on its thread are neither counted nor failed by the
// nth_allocation_fails in force: for code that stands for another party, such as a fake host
// whose memory is not the component's.
class allocations_uncounted {
 public:
  allocations_uncounted() noexcept;
  ~allocations_uncounted();
  allocations_uncounted(const allocations_uncounted&) = delete;
  allocations_uncounted& operator=(const allocations_uncounted&) = delete;

 private:
  nth_allocation_fails* saved_;
};

// Asked by each allocation function of the test program before it allocates size bytes on the
// calling thread: true when that allocation is to fail.
bool allocation_fails(std::size_t size) noexcept;

}  // namespace kelvra::testing_support
