#pragma once
// The first U+0000 in a UTF-16 text: where a thread log's content ends.
#include <cstddef>

#include "find_unit.h"
#include "text.h"

namespace kelvra {

// The position of the first U+0000 in text, or utf16_view::npos.
inline std::size_t find_nul_unit(utf16_view text) noexcept { return find_unit(text, u'\0'); }

}  // namespace kelvra
