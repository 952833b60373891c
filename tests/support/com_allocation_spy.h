#pragma once
// The platform's COM allocations (CoTaskMemAlloc, and through it the BSTRs of OLE Automation)
// under the test's control: while a com_allocation_spy lives it is the process's malloc spy, so
// each allocation and reallocation asks allocation_fails (failing_allocations.h) first, and the blocks allocated
// and not yet freed are counted. BSTRs go through CoTaskMemAlloc only with OLE Automation's
// string cache off: the environment variable OANOCACHE must be set before the program starts.
#include <objidl.h>

#include <atomic>

namespace kelvra::testing_support {

class com_allocation_spy {
 public:
  com_allocation_spy();
  ~com_allocation_spy();
  com_allocation_spy(const com_allocation_spy&) = delete;
  com_allocation_spy& operator=(const com_allocation_spy&) = delete;

  // Whether the spy was registered (and the string cache is off, so BSTRs pass it).
  bool active() const noexcept { return registered_ && cache_off_; }
  // The blocks allocated while the spy was registered and not freed yet.
  long outstanding() const noexcept;
  // Every block allocated while the spy was registered.
  long allocated() const noexcept;

 private:
  bool registered_ = false;
  bool cache_off_ = false;
};

}  // namespace kelvra::testing_support
