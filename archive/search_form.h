#pragma once
// The form in which the archive compares texts: Unicode NFKC with case folding (ICU's
// NFKC_Casefold), so that half- and full-width forms and capitals match alike (ﾛｸﾞ is ログ, ＡＢＣ
// is abc), then every run of white space that holds a line break becomes one space, so that a
// term finds its words across a line break of the message.
#include <cstddef>
#include <vector>

#include "text.h"

namespace kelvra::archive {

// Throws std::bad_alloc only.
utf16_text search_form(utf16_view text);

// The search form of a text with where each of its units came from: unit i of text was made
// from the units [source_begin[i], source_end[i]) of the source.
struct mapped_search_form {
  utf16_text text;
  std::vector<std::size_t> source_begin;
  std::vector<std::size_t> source_end;
};

mapped_search_form search_form_with_sources(utf16_view source);

// Whether c separates terms of a query and counts as white space of a text: space, tab, CR,
// LF and the ideographic space U+3000.
constexpr bool is_white_space(char16_t c) noexcept {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u3000';
}

}  // namespace kelvra::archive
