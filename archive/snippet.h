#pragma once
// A snippet of a message: the plain text around its first match on one line, the matches
// marked.
#include <vector>

#include "archive.h"
#include "search_query.h"
#include "text.h"

namespace kelvra::archive {

// The snippet of message around the first place where one of terms (search forms) occurs in
// its search form, every occurrence in it marked; the message's beginning when none occurs.
// Throws std::bad_alloc only.
void make_snippet(utf16_view message, const std::vector<const query_term*>& terms,
                  std::string& snippet, std::vector<text_mark>& marks);

}  // namespace kelvra::archive
