#pragma once
// The results the portable layers hand back: HRESULT values, carried as the 32-bit numbers they
// are, so that the thread-log rules and the JSON lines build on every system. On Windows the COM
// runtime (hresult.h) holds them to be the platform's HRESULTs.
#include <cstdint>

namespace kelvra {

using result_code = std::int32_t;

inline constexpr result_code s_ok = 0;
inline constexpr result_code e_fail = static_cast<result_code>(0x80004005);

// A negative code is a failure; S_OK and every other non-negative code are successes.
constexpr bool is_failure(result_code code) noexcept { return code < 0; }

// A Win32 error code as the HRESULT of the Win32 facility (HRESULT_FROM_WIN32): success (0)
// stays 0, any other code becomes 0x8007xxxx, its low 16 bits kept.
constexpr result_code hresult_from_win32(std::uint32_t code) noexcept {
  return code == 0 ? s_ok : static_cast<result_code>(0x80070000u | (code & 0xFFFFu));
}

}  // namespace kelvra
