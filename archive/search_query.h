#pragma once
// The search language of the archive, the same in kelvra archive search and on the local page.
//
//   term        a post matches when the term occurs in its message as a substring, both in their
//               search form (search_form.h: NFKC with case folding, a line break and the spaces
//               around it one space)
//   a b         white space (U+3000 included) separates terms; all must match
//   a OR b      either; OR binds tighter than the space: "a b OR c" is a and (b or c)
//   -a  -"a b"  a post that matches is left out
//   "a b"       one term, its spaces included
//   name:a title:a board:a   as a term, in the poster's name, the thread's title, the board
//   id:A        the post's ID is A, whole and exactly, case kept
//   after:D before:D         posts of the days after, or before, D (YYYY-MM-DD or YYYY/MM/DD)
//                            in the log's own time; a post without a readable date matches
//                            neither
// The operators are their ASCII forms only ("OR" in capitals, "-", '"', the field names in
// small letters); anything else is text. A '"' opens or closes a phrase only at a term's ends.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::archive {

// A query that is none: an unbalanced quote, an OR with nothing on one side, a field without
// a value, a date that is none, text that is not UTF-8. what() says so for the user; offset
// is where in the query's bytes.
class query_error : public std::invalid_argument {
 public:
  query_error(const std::string& message, std::size_t offset)
      : std::invalid_argument(message), offset_(offset) {}
  std::size_t offset() const noexcept { return offset_; }

 private:
  std::size_t offset_;
};

enum class term_field { message, name, title, board, id };

struct query_term {
  term_field field = term_field::message;
  // The search form of what was written (the ID as written).
  std::u16string text;
};

// Terms joined by OR; excluded: a post that matches any is left out.
struct query_clause {
  bool excluded = false;
  std::vector<query_term> any;
};

struct search_query {
  std::vector<query_clause> clauses;  // all must hold
  // Days since 1970-01-01 in the logs' own time: posts of days after after_day and before
  // before_day.
  std::optional<std::int64_t> after_day;
  std::optional<std::int64_t> before_day;
};

// Throws query_error, std::bad_alloc.
search_query parse_query(std::string_view text);

// The day a date of the query names, YYYY-MM-DD or YYYY/MM/DD, as days since 1970-01-01; none
// when it names no day.
std::optional<std::int64_t> query_day(std::string_view text);

}  // namespace kelvra::archive
