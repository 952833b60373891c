// The archive's search language and snippets on arbitrary text. The input is a query as typed
// (UTF-8 or not) and, after its first NUL byte, a message.
//
// parse_query either refuses the query with a query_error whose offset lies inside it, or
// gives clauses of terms that each have something to find and are in their search form
// (search_form gives them back unchanged); the search form of the message is the same whether
// made whole or a segment at a time (search_form_with_sources), and every unit of it comes
// from units of the message in order. The snippet of the message around the terms is UTF-8,
// its marks inside it, in order, apart from each other, and each mark's text in its search form
// holds one of the terms.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "search_form.h"
#include "search_query.h"
#include "snippet.h"
#include "utf8_text.h"

using kelvra::utf16_text;
using kelvra::fuzzing::require;
namespace archive = kelvra::archive;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view query_text = input.substr(0, nul);
  const std::string_view message_bytes = nul == std::string_view::npos ? "" : input.substr(nul + 1);

  archive::search_query query;
  try {
    query = archive::parse_query(query_text);
  } catch (const archive::query_error& e) {
    require(e.offset() <= query_text.size(), "a query error's offset lies inside the query");
    return 0;
  }
  std::vector<const archive::query_term*> terms;
  for (const archive::query_clause& clause : query.clauses) {
    require(!clause.any.empty(), "a clause has a term");
    for (const archive::query_term& term : clause.any) {
      require(!term.text.empty(), "a term has something to find");
      if (term.field == archive::term_field::id) continue;
      require(archive::search_form(term.text) == term.text, "a term is in its search form");
      if (term.field == archive::term_field::message) terms.push_back(&term);
    }
  }

  const utf16_text message = archive::utf16_from_stored_utf8(message_bytes);
  const archive::mapped_search_form mapped = archive::search_form_with_sources(message);
  require(mapped.text == archive::search_form(message), "segments give the whole search form");
  require(mapped.source_begin.size() == mapped.text.size() &&
              mapped.source_end.size() == mapped.text.size(),
          "every unit of the search form has its source");
  for (std::size_t i = 0; i < mapped.text.size(); ++i) {
    require(mapped.source_begin[i] < mapped.source_end[i] && mapped.source_end[i] <= message.size(),
            "a unit's source lies inside the message");
    if (i > 0) require(mapped.source_begin[i - 1] <= mapped.source_begin[i], "sources in order");
  }

  std::string snippet;
  std::vector<archive::text_mark> marks;
  archive::make_snippet(message, terms, snippet, marks);
  require(archive::utf16_from_utf8(snippet).has_value(), "a snippet is UTF-8");
  std::size_t end = 0;
  for (const archive::text_mark& m : marks) {
    require(m.length > 0 && m.offset >= end && m.offset + m.length <= snippet.size(),
            "marks lie inside the snippet, in order and apart");
    end = m.offset + m.length;
  }
  return 0;
}
