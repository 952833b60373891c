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

}  // namespace kelvra
