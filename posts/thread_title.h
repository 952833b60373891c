#pragma once
// The thread's title as a reader sees it.
#include "text.h"

namespace kelvra {

// The plain text of the title field (fragment_text) without the white space around it: spaces,
// tabs, CR, LF and the ideographic space U+3000. A log with CR LF line ends thus loses the CR
// that its title field ends in. Throws std::bad_alloc only.
utf16_text display_title(utf16_view title_field);

}  // namespace kelvra
