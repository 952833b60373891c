#pragma once
// UTF-8 text as UTF-16, for the texts the archive takes from users and from its database.
#include <optional>
#include <string_view>

#include "text.h"

namespace kelvra::archive {

// text as UTF-16; none when it is not well-formed UTF-8. Throws std::bad_alloc only.
std::optional<utf16_text> utf16_from_utf8(std::string_view text);

// The same for text known to be well-formed (what the archive wrote itself); a byte that is not
// becomes U+FFFD.
utf16_text utf16_from_stored_utf8(std::string_view text);

}  // namespace kelvra::archive
