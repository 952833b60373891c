#pragma once
// The plain text of a field of a thread log. 2ch stores each field as an HTML fragment: line
// breaks as <br>, anchors as <a href=...>, the characters < > & " of what people wrote as
// character references.
#include "text.h"

namespace kelvra {

// The text the fragment shows: every <br> (<br/>, <BR>, with attributes) becomes an LF; every
// other tag is dropped; the references &lt; &gt; &amp; &quot; and the numeric ones (&#NNN;
// &#xHH;) become their characters, a numeric one that names no character (0, a surrogate,
// beyond U+10FFFF) becomes U+FFFD. Everything else is kept as written: a "<" that starts no
// tag or whose tag does not close before the next "<", an "&" that starts no reference of
// these, other named references. Time and memory are linear in the fragment's length.
// Throws std::bad_alloc only.
utf16_text fragment_text(utf16_view fragment);

// fragment_text(fragment) appended to text, which then grows by at most fragment.size() units:
// the plain text is never longer than its fragment. Throws std::bad_alloc only.
void append_fragment_text(utf16_view fragment, utf16_text& text);

}  // namespace kelvra
