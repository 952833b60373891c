#include "large_allocations_fail.h"

#include <windows.h>
#include <oleauto.h>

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

namespace {

using reallocate_fn = INT(WINAPI*)(BSTR*, const OLECHAR*, UINT);

// SysReAllocStringLen, but for the large strings refused.
INT WINAPI failing_reallocate(BSTR* text, const OLECHAR* from, UINT units) {
  if (kelvra::testing_support::failing && units * sizeof(OLECHAR) >= kelvra::testing_support::large_allocation) {
    return FALSE;
  }
  static const auto platform = reinterpret_cast<reallocate_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"oleaut32.dll"), "SysReAllocStringLen")));
  return platform(text, from, units);
}

}  // namespace

// The import slot the program's calls of SysReAllocStringLen go through, defined here, so the
// linker takes it instead of oleaut32's.
extern "C" reallocate_fn sys_realloc_string_len_import __asm__("__imp__SysReAllocStringLen@12");
reallocate_fn sys_realloc_string_len_import = &failing_reallocate;
