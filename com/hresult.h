#pragma once
// Early-return helpers for HRESULTs and Win32 errors, and the one place where exceptions end at a COM boundary.
#include <windows.h>

#include <new>

#include "result_code.h"

#define RETURN_IF_FAILED(expr)                     \
  do {                                             \
    const HRESULT hr_returned_ = (expr);           \
    if (FAILED(hr_returned_)) return hr_returned_; \
  } while (0)

#define RETURN_HR_IF(hr, cond) \
  do {                         \
    if (cond) return (hr);     \
  } while (0)

// Returns the calling thread's last Win32 error as an HRESULT when cond holds: for a Win32 call
// that reports failure by its result and the reason through GetLastError.
#define RETURN_LAST_ERROR_IF(cond)                   \
  do {                                               \
    if (cond) return ::kelvra::last_error_hresult(); \
  } while (0)

namespace kelvra {

// The portable layers' result_code is an HRESULT by another name: it passes through COM calls
// unchanged in both directions.
static_assert(sizeof(result_code) == sizeof(HRESULT));
static_assert(s_ok == S_OK && e_fail == E_FAIL);

// The calling thread's last Win32 error as an HRESULT of the Win32 facility.
inline HRESULT last_error_hresult() noexcept { return HRESULT_FROM_WIN32(GetLastError()); }

// Runs body (a callable returning HRESULT) and turns an allocation failure into E_OUTOFMEMORY.
// Every exported function and vtable method that can allocate goes through here, so no
// exception crosses into the caller.
template <class Body>
HRESULT com_boundary(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace kelvra
