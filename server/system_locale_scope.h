#pragma once
// The calling thread's locale set to the system default (LCID 0x0800) for as long as this object
// lives, and put back as it was when it goes, on every path.
#include <windows.h>

namespace kelvra {

class system_locale_scope {
 public:
  system_locale_scope() noexcept : previous_(GetThreadLocale()) {
    SetThreadLocale(LOCALE_SYSTEM_DEFAULT);
  }
  system_locale_scope(const system_locale_scope&) = delete;
  system_locale_scope& operator=(const system_locale_scope&) = delete;
  ~system_locale_scope() { SetThreadLocale(previous_); }

 private:
  LCID previous_;
};

}  // namespace kelvra
