#pragma once
// Holds a critical section for the lifetime of a scope.
#include <windows.h>

namespace kelvra {

class critical_section_guard {
 public:
  explicit critical_section_guard(CRITICAL_SECTION& lock) noexcept : lock_(lock) {
    EnterCriticalSection(&lock_);
  }
  ~critical_section_guard() { LeaveCriticalSection(&lock_); }
  critical_section_guard(const critical_section_guard&) = delete;
  critical_section_guard& operator=(const critical_section_guard&) = delete;

 private:
  CRITICAL_SECTION& lock_;
};

}  // namespace kelvra
