// Searching the archive: the query's terms become an FTS5 expression of bigram phrases, whose
// rows, newest first, are candidates; each candidate is then held to the whole query on its
// stored texts (substrings of the search forms, the fields, the exclusions), so every answer
// is exact whatever the index returns.
#include <algorithm>
#include <limits>

#include "archive.h"
#include "connection.h"
#include "log_writer.h"
#include "post_time.h"
#include "search_form.h"
#include "snippet.h"
#include "utf8_encode.h"
#include "utf8_text.h"

namespace kelvra::archive {

namespace {

bool is_text_term(const query_term& t) {
  return t.field == term_field::message || t.field == term_field::name;
}

// One code point: a term the index finds as a prefix of its bigrams.
bool is_one_character(const utf16_text& text) {
  return text.size() == 1 ||
         (text.size() == 2 && text[0] >= 0xD800 && text[0] < 0xDC00 && text[1] >= 0xDC00);
}

// The FTS5 expression of the clauses that the full-text index can answer (every term of them
// in the message or the name); empty when none can. Each term is one quoted FTS5 string, its
// quotes doubled, so nothing of the query becomes an FTS5 operator.
std::string text_expression(const search_query& query) {
  std::string expression;
  for (const query_clause& clause : query.clauses) {
    if (clause.excluded || !std::all_of(clause.any.begin(), clause.any.end(), is_text_term))
      continue;
    if (!expression.empty()) expression += " AND ";
    expression += '(';
    for (std::size_t k = 0; k < clause.any.size(); ++k) {
      const query_term& term = clause.any[k];
      if (k > 0) expression += " OR ";
      expression += term.field == term_field::name ? "name : \"" : "message : \"";
      for (const char c : to_utf8(term.text)) {
        if (c == '"') expression += '"';
        expression += c;
      }
      expression += '"';
      if (is_one_character(term.text)) expression += " *";
    }
    expression += ')';
  }
  return expression;
}

// A positive clause of one ID: the posts with that ID are the candidates.
const query_term* id_term(const search_query& query) {
  for (const query_clause& clause : query.clauses) {
    if (!clause.excluded && clause.any.size() == 1 && clause.any[0].field == term_field::id) {
      return clause.any.data();
    }
  }
  return nullptr;
}

struct key_range {
  std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  std::int64_t highest = std::numeric_limits<std::int64_t>::max();
};

key_range keys_of(const search_query& query) {
  key_range range;
  constexpr std::int64_t day_keys = seconds_per_day << 24;
  if (query.after_day) range.lowest = (*query.after_day + 1) * day_keys;
  if (query.before_day) range.highest = *query.before_day * day_keys - 1;
  if (query.after_day || query.before_day) range.lowest = std::max(range.lowest, first_dated_key);
  return range;
}

// A candidate post as stored.
struct post_row {
  std::int64_t log_id = 0;
  std::uint32_t number = 0;
  std::string name, mail, date, id, message;
};

class post_matcher {
 public:
  explicit post_matcher(const search_query& query) : query_(query) {
    for (const query_clause& clause : query.clauses) {
      if (clause.excluded) continue;
      for (const query_term& term : clause.any) {
        if (term.field == term_field::message) marked_.push_back(&term);
      }
    }
  }

  bool matches(const post_row& row, const log_facts& log) {
    message_form_.reset();
    name_form_.reset();
    for (const query_clause& clause : query_.clauses) {
      const bool any = std::any_of(clause.any.begin(), clause.any.end(),
                                   [&](const query_term& t) { return holds(t, row, log); });
      if (any == clause.excluded) return false;
    }
    return true;
  }

  const std::vector<const query_term*>& marked_terms() const noexcept { return marked_; }

 private:
  bool holds(const query_term& term, const post_row& row, const log_facts& log) {
    switch (term.field) {
      case term_field::message:
        if (!message_form_) message_form_ = search_form(utf16_from_stored_utf8(row.message));
        return message_form_->find(term.text) != utf16_text::npos;
      case term_field::name:
        if (!name_form_) name_form_ = search_form(utf16_from_stored_utf8(row.name));
        return name_form_->find(term.text) != utf16_text::npos;
      case term_field::title:
        return log.title_form.find(term.text) != utf16_text::npos;
      case term_field::board:
        return log.board_form.find(term.text) != utf16_text::npos;
      case term_field::id:
        return utf16_from_stored_utf8(row.id) == term.text;
    }
    return false;
  }

  const search_query& query_;
  std::vector<const query_term*> marked_;
  std::optional<utf16_text> message_form_;
  std::optional<utf16_text> name_form_;
};

bool read_post(database::connection& c, std::int64_t key, post_row& row) {
  statement_run scope(c.post_by_key);
  c.post_by_key.bind(1, key);
  if (!c.post_by_key.step()) return false;
  row.log_id = c.post_by_key.integer(0);
  row.number = static_cast<std::uint32_t>(c.post_by_key.integer(1));
  row.name = c.post_by_key.text(2);
  row.mail = c.post_by_key.text(3);
  row.date = c.post_by_key.text(4);
  row.id = c.post_by_key.text(5);
  row.message = c.post_by_key.text(6);
  return true;
}

// Whether the index would answer a term of the query as a prefix of its bigrams: FTS5 merges
// the lists of every bigram that starts with the character before it hands out the first row.
bool has_prefix_term(const search_query& query) {
  for (const query_clause& clause : query.clauses) {
    if (clause.excluded || !std::all_of(clause.any.begin(), clause.any.end(), is_text_term))
      continue;
    for (const query_term& term : clause.any) {
      if (is_one_character(term.text)) return true;
    }
  }
  return false;
}

// Candidates newest posts first, before a prefix query: a character that many posts hold fills a
// page from the newest few thousand posts without the merge.
constexpr std::size_t scanned_before_prefix = 4096;

enum class candidates_end { stopped, exhausted, limit };

class match_run {
 public:
  match_run(database::connection& c, const search_query& query,
            const std::function<bool(const found_post&)>& take)
      : c_(c), matcher_(query), take_(take) {}

  // Holds the candidates of source (stepping, bound) to the query, at most limit of them
  // (0: all); last_key is the key of the last one.
  candidates_end run(statement& source, std::size_t limit) {
    std::size_t seen = 0;
    while (source.step()) {
      last_key = source.integer(0);
      if (!read_post(c_, last_key, row_)) continue;
      const log_facts& log = facts_of_log(c_, row_.log_id);
      if (!log.path.empty() && matcher_.matches(row_, log)) {
        found_.thread = row_.log_id;
        found_.path = log.path;
        found_.board = log.board;
        found_.thread_key = log.thread_key;
        found_.title = log.title;
        found_.number = row_.number;
        found_.name = row_.name;
        found_.mail = row_.mail;
        found_.date = row_.date;
        found_.id = row_.id;
        make_snippet(utf16_from_stored_utf8(row_.message), matcher_.marked_terms(), found_.snippet,
                     found_.marks);
        if (!take_(found_)) return candidates_end::stopped;
      }
      if (++seen == limit) return candidates_end::limit;
    }
    return candidates_end::exhausted;
  }

  std::int64_t last_key = 0;

 private:
  database::connection& c_;
  post_matcher matcher_;
  const std::function<bool(const found_post&)>& take_;
  post_row row_;
  found_post found_;
};

// Every match, newest first, to take until it returns false.
void each_match(database::connection& c, const search_query& query,
                const std::function<bool(const found_post&)>& take) {
  // Facts read for an earlier search may be older than a run that wrote since.
  c.logs_seen.clear();
  key_range keys = keys_of(query);
  const std::string expression = text_expression(query);
  match_run matches(c, query, take);
  if (!expression.empty() && has_prefix_term(query)) {
    statement_run scope(c.all_posts);
    c.all_posts.bind(1, keys.lowest).bind(2, keys.highest);
    const candidates_end end = matches.run(c.all_posts, scanned_before_prefix);
    if (end != candidates_end::limit) return;
    keys.highest = matches.last_key - 1;
  }
  const query_term* id = expression.empty() ? id_term(query) : nullptr;
  statement& source = !expression.empty() ? c.text_matches
                      : id != nullptr     ? c.id_matches
                                          : c.all_posts;
  statement_run scope(source);
  if (!expression.empty()) {
    source.bind(1, expression).bind(2, keys.lowest).bind(3, keys.highest);
  } else if (id != nullptr) {
    source.bind(1, to_utf8(id->text)).bind(2, keys.lowest).bind(3, keys.highest);
  } else {
    source.bind(1, keys.lowest).bind(2, keys.highest);
  }
  matches.run(source, 0);
}

}  // namespace

void search_each(database& db, const search_query& query,
                 const std::function<bool(const found_post&)>& take) {
  each_match(db.internals(), query, take);
}

found_page search(database& db, const search_query& query, const page_request& page) {
  found_page result;
  std::size_t seen = 0;
  each_match(db.internals(), query, [&](const found_post& p) {
    if (seen++ < page.skip) return true;
    if (result.posts.size() == page.count) {
      result.more = true;
      return false;
    }
    result.posts.push_back(p);
    return true;
  });
  return result;
}

found_page posts_with_id(database& db, std::string_view id, const page_request& page) {
  search_query query;
  query_term term;
  term.field = term_field::id;
  term.text = utf16_from_stored_utf8(id);
  query.clauses.push_back({false, {term}});
  return search(db, query, page);
}

found_page posts_of_day(database& db, std::string_view day, const page_request& page) {
  const std::optional<std::int64_t> d = query_day(day);
  if (!d) throw query_error("\"" + std::string(day) + "\" is no date: write YYYY-MM-DD", 0);
  search_query query;
  query.after_day = *d - 1;
  query.before_day = *d + 1;
  return search(db, query, page);
}

}  // namespace kelvra::archive
