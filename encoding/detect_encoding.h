#pragma once
// Deciding which encoding a text is in, from at most its first sample_limit bytes.
#include <cstdint>

#include "encoding_kind.h"
#include "text.h"

namespace kelvra {

// The sample limit the file handler uses.
inline constexpr std::uint32_t default_sample_limit = 8192;

// Classifies input by the first min(size, sample_limit) bytes; reads no byte beyond them.
// Every input gets an answer. Reentrant; allocates nothing.
encoding_kind detect_encoding(byte_view input, std::uint32_t sample_limit) noexcept;

}  // namespace kelvra
