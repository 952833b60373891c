#pragma once
// The result of a registry operation: a Win32 error code (0 for success), so the Win32 registry
// passes its codes through unchanged and the Windows side turns them into HRESULTs of the Win32
// facility. The constants are the platform's values, written here so the layer stays portable.
#include <cstdint>

// Returns the error of a registry operation unless it succeeded.
#define RETURN_IF_REGISTRY_ERROR(expr)                                      \
  do {                                                                      \
    const ::kelvra::registry_error registry_error_returned_ = (expr);       \
    if (registry_error_returned_ != ::kelvra::win32_error::success) return registry_error_returned_; \
  } while (0)

namespace kelvra {

using registry_error = std::int32_t;

namespace win32_error {
inline constexpr registry_error success = 0;
inline constexpr registry_error file_not_found = 2;   // the key or value does not exist
inline constexpr registry_error access_denied = 5;
inline constexpr registry_error invalid_data = 13;    // a malformed registry script
inline constexpr registry_error outofmemory = 14;
inline constexpr registry_error no_more_items = 259;  // subkey enumeration has ended
}  // namespace win32_error

// HRESULT_FROM_WIN32: success stays 0, any other code becomes 0x8007xxxx. Out of memory (14)
// becomes 0x8007000E, which is E_OUTOFMEMORY.
constexpr std::int32_t hresult_from_registry_error(registry_error error) noexcept {
  return error <= 0 ? error
                    : static_cast<std::int32_t>(0x80070000u | (static_cast<std::uint32_t>(error) & 0xFFFFu));
}

}  // namespace kelvra
