// The parser of the search language: the query's text split into pieces (a term with its
// sign and field, or OR), then the pieces joined into clauses.
#include "search_query.h"

#include <algorithm>
#include <array>

#include "post_time.h"
#include "search_form.h"
#include "utf8_encode.h"
#include "utf8_text.h"

namespace kelvra::archive {

namespace {

// Wider than term_field by after and before, which end up as day bounds of the query and not as
// terms.
enum class piece_field { message, name, title, board, id, after, before };

struct field_prefix {
  std::u16string_view prefix;
  piece_field field;
};

// Plain text has no entry and stays a message piece. No prefix begins another, so the order of the
// entries does not matter; they are compared exactly, so "Name:" is ordinary text.
constexpr std::array<field_prefix, 6> field_prefixes{{
    {u"name:", piece_field::name},
    {u"title:", piece_field::title},
    {u"board:", piece_field::board},
    {u"id:", piece_field::id},
    {u"after:", piece_field::after},
    {u"before:", piece_field::before},
}};

struct piece {
  bool is_or = false;
  bool excluded = false;
  piece_field field = piece_field::message;
  utf16_text text;     // as written, quotes removed
  std::size_t at = 0;  // of the piece in the query, in UTF-16 units
};

// Works in two passes: read_piece cuts the text from position_ onwards, then join builds clauses
// from the whole list, which lets it look ahead for an OR. position_ is not set back, so an object
// parses once.
class query_parser {
 public:
  explicit query_parser(utf16_view text) : text_(text) {}

  // A query of nothing but white space gives no clauses and no bounds, which is no error: such a
  // query matches every post.
  search_query parse() {
    std::vector<piece> pieces;
    for (;;) {
      while (position_ < text_.size() && is_white_space(text_[position_])) ++position_;
      if (position_ == text_.size()) break;
      pieces.push_back(read_piece());
    }
    return join(pieces);
  }

 private:
  // Positions here count UTF-16 units, while query_error wants bytes, so the text before the spot
  // is encoded again and measured. In "ログ name:" the field starts at unit 3, which is byte 7 (3 +
  // 3 + 1).
  [[noreturn]] void fail(const std::string& message, std::size_t at) const {
    throw query_error(message, to_utf8(text_.substr(0, at)).size());
  }

  // i may equal the size of the text but not exceed it; the size is compared first so that the end
  // is not indexed.
  bool at_term_end(std::size_t i) const { return i == text_.size() || is_white_space(text_[i]); }

  // Expects position_ on a unit that is not white space and leaves it just past the piece, so each
  // call moves forward by at least one unit.
  piece read_piece() {
    piece p;
    p.at = position_;
    std::size_t i = position_;
    // A "-" before anything but white space excludes the term.
    if (text_[i] == u'-' && !at_term_end(i + 1)) {
      // One sign is taken: "--a" excludes the text "-a", while a "-" standing alone is itself the
      // term.
      p.excluded = true;
      ++i;
    }
    for (const field_prefix& f : field_prefixes) {
      if (text_.substr(i).starts_with(f.prefix)) {
        p.field = f.field;
        i += f.prefix.size();
        // Besides refusing "name:" with nothing after it, this keeps text_[i] below within the
        // text. Only one field is taken, so name:title:x looks for "title:x" in names.
        if (at_term_end(i)) fail(to_utf8(f.prefix) + " needs a value after it", p.at);
        break;
      }
    }
    if (text_[i] == u'"') {
      const std::size_t close = text_.find(u'"', i + 1);
      if (close == utf16_view::npos) fail("a quote that is not closed", i);
      // In "a"b the quote at unit 2 is followed by b, so it is refused instead of being split into
      // two terms.
      if (!at_term_end(close + 1)) fail("a closing quote must end its term", close);
      if (close == i + 1) fail("an empty phrase \"\"", i);
      p.text = text_.substr(i + 1, close - i - 1);
      position_ = close + 1;
      // is_or stays false on this path, so a quoted "OR" is searched as a word.
      return p;
    }
    std::size_t end = i;
    while (!at_term_end(end)) ++end;
    p.text = text_.substr(i, end - i);
    if (const std::size_t quote = p.text.find(u'"'); quote != utf16_text::npos) {
      fail("a quote inside a term: put the whole term in quotes", i + quote);
    }
    // Only the bare capitals join terms; -OR, name:OR and or are ordinary terms.
    p.is_or = !p.excluded && p.field == piece_field::message && p.text == u"OR";
    position_ = end;
    return p;
  }

  query_term term_of(const piece& p) const {
    query_term term;
    switch (p.field) {
      case piece_field::message:
        term.field = term_field::message;
        break;
      case piece_field::name:
        term.field = term_field::name;
        break;
      case piece_field::title:
        term.field = term_field::title;
        break;
      case piece_field::board:
        term.field = term_field::board;
        break;
      case piece_field::id:
        term.field = term_field::id;
        // The ID skips search_form because the matcher compares it with the stored ID unit by
        // unit, case included.
        term.text = p.text;
        return term;
      case piece_field::after:
      case piece_field::before:
        break;  // not a term (join takes them)
    }
    term.text = search_form(p.text);
    // Normalisation can leave nothing, as with a lone soft hyphen, and an empty text would be
    // found in every post. A quoted phrase of spaces gets this far as well and is refused.
    if (term.text.empty() || std::all_of(term.text.begin(), term.text.end(), is_white_space)) {
      fail("\"" + to_utf8(p.text) + "\" has nothing to find", p.at);
    }
    return term;
  }

  static bool is_date(const piece& p) {
    return p.field == piece_field::after || p.field == piece_field::before;
  }

  // Dates from anywhere in the query narrow the same two bounds. An after: day not earlier than
  // the before: day is no error; it leaves no keys to search.
  void take_date(const piece& p, search_query& query) const {
    if (p.excluded) fail("after: and before: cannot be excluded", p.at);
    const std::optional<std::int64_t> day = query_day(to_utf8(p.text));
    if (!day) fail("\"" + to_utf8(p.text) + "\" is no date: write YYYY-MM-DD", p.at);
    std::optional<std::int64_t>& bound =
        p.field == piece_field::after ? query.after_day : query.before_day;
    // Two bounds of one kind: the narrower holds.
    if (!bound) {
      bound = *day;
    } else {
      // after:2020-01-01 after:2020-02-01 keeps the later day, while two before: dates keep the
      // earlier.
      bound = p.field == piece_field::after ? std::max(*bound, *day) : std::min(*bound, *day);
    }
  }

  search_query join(const std::vector<piece>& pieces) const {
    search_query query;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const piece& p = pieces[k];
      // Reached only when OR is the first piece: the inner loop below consumes each OR that
      // follows a term, and one that follows a date fails just below.
      if (p.is_or) fail("OR needs a term on each side", p.at);
      const bool joined = k + 1 < pieces.size() && pieces[k + 1].is_or;
      if (is_date(p)) {
        if (joined) fail("after: and before: cannot be joined by OR", p.at);
        take_date(p, query);
        continue;
      }
      query_clause clause;
      clause.excluded = p.excluded;
      clause.any.push_back(term_of(p));
      // For "a b OR c" the first clause is {a}; at b the next piece is OR, so c joins it and the
      // second clause is {b, c}.
      while (k + 1 < pieces.size() && pieces[k + 1].is_or) {
        if (k + 2 == pieces.size() || pieces[k + 2].is_or) {
          fail("OR needs a term on each side", pieces[k + 1].at);
        }
        const piece& next = pieces[k + 2];
        // As neither side of an OR may be excluded, an excluded clause made here holds exactly one
        // term.
        if (p.excluded || next.excluded) fail("OR cannot join an excluded term", pieces[k + 1].at);
        if (is_date(next)) fail("after: and before: cannot be joined by OR", next.at);
        clause.any.push_back(term_of(next));
        // Moves to the term just added, so a further OR is looked for right after it and the outer
        // loop goes on behind the whole chain.
        k += 2;
      }
      query.clauses.push_back(std::move(clause));
    }
    return query;
  }

  utf16_view text_;
  std::size_t position_ = 0;
};

}  // namespace

// The parser holds only a view of wide, which therefore has to live until parse returns; the
// resulting query owns its texts.
search_query parse_query(std::string_view text) {
  const std::optional<utf16_text> wide = utf16_from_utf8(text);
  if (!wide) throw query_error("the query is not UTF-8 text", 0);
  // SQLite's full-text query ends at a NUL, so no term may hold one.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    // Found in the UTF-8 text itself, so nul is already a byte offset and needs no conversion.
    throw query_error("the query holds a NUL character", nul);
  }
  return query_parser(*wide).parse();
}

std::optional<std::int64_t> query_day(std::string_view text) {
  // YYYY-MM-DD or YYYY/MM/DD, one separator throughout, nothing around.
  if (text.size() != 10 || (text[4] != '-' && text[4] != '/') || text[7] != text[4]) {
    return std::nullopt;
  }
  int fields[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t lengths[3] = {4, 2, 2};
  // 2024/03/09 gives 2024, 3 and 9. With at most four digits a field cannot overflow.
  for (int f = 0; f < 3; ++f) {
    for (std::size_t k = 0; k < lengths[f]; ++k) {
      const char c = text[starts[f] + k];
      if (c < '0' || c > '9') return std::nullopt;
      fields[f] = fields[f] * 10 + (c - '0');
    }
  }
  // Only the digits have been checked so far: 2024-13-40 arrives here as 2024, 13, 40, and whether
  // that is a day is for civil_day to answer.
  return civil_day(fields[0], fields[1], fields[2]);
}

}  // namespace kelvra::archive
