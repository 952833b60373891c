#pragma once
// The result of a registry operation: a Win32 error code (0 for success), so the Win32 registry
// passes its codes through unchanged and the Windows side turns them into HRESULTs of the Win32
// facility. The constants are the platform's values, written here so the layer stays portable.
#include <cstdint>
#include <new>

#include "result_code.h"

// Returns the result of a registrar operation (a registry_error or a script_result) unless it
// succeeded.
#define RETURN_IF_REGISTRAR_FAILED(expr)                                                           \
  do {                                                                                             \
    auto registrar_result_returned_ = (expr);                                                      \
    if (::kelvra::registrar_failed(registrar_result_returned_)) return registrar_result_returned_; \
  } while (0)

namespace kelvra {

using registry_error = std::int32_t;

namespace win32_error {
inline constexpr registry_error success = 0;
inline constexpr registry_error file_not_found = 2;  // the key or value does not exist
inline constexpr registry_error access_denied = 5;
inline constexpr registry_error invalid_data = 13;  // a malformed registry script
inline constexpr registry_error outofmemory = 14;
inline constexpr registry_error no_more_items = 259;  // subkey enumeration has ended
}  // namespace win32_error

// HRESULT_FROM_WIN32: success stays 0, any other code becomes 0x8007xxxx. Out of memory (14)
// becomes 0x8007000E, which is E_OUTOFMEMORY. A negative value, already an HRESULT, passes
// through as the macro passes it.
constexpr result_code hresult_from_registry_error(registry_error error) noexcept {
  return error <= 0 ? error : hresult_from_win32(static_cast<std::uint32_t>(error));
}

inline bool registrar_failed(registry_error error) noexcept {
  return error != win32_error::success;
}

// What a registrar operation that ran out of memory answers, for each kind of result.
template <class Result>
Result out_of_memory_result() noexcept;
template <>
inline registry_error out_of_memory_result<registry_error>() noexcept {
  return win32_error::outofmemory;
}

// Runs body and turns an allocation failure into the out-of-memory answer of its result: the
// registrar's one place where exceptions end, so none leaves its noexcept operations.
template <class Body>
auto registrar_boundary(Body&& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return out_of_memory_result<decltype(body())>();
  }
}

}  // namespace kelvra
