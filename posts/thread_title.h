#pragma once
// The thread's title as a reader sees it.
#include "text.h"

namespace kelvra {

// The field of a log that holds the thread's title: the sixth field of a したらば log's first
// line (format_of), else last_field, the text after the last "<>" of the first line as the
// thread-log rules find it (what the indexing component sends as the title, for every log).
utf16_view thread_title_field(utf16_view text, utf16_view last_field) noexcept;

// The plain text of the title field (fragment_text) without the white space around it: spaces,
// tabs, CR, LF and the ideographic space U+3000. A log with CR LF line ends thus loses the CR
// that its title field ends in. Throws std::bad_alloc only.
utf16_text display_title(utf16_view title_field);

}  // namespace kelvra
