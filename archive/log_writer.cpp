/*
 * Adds one log's row, posts, full-text rows, quotes and days, or replaces them. write_log() clears
 * old content through remove_log_content(), settles the row's id, which the posts, quotes and days
 * carry, and asks next_post_key() for a key for each post. No transaction is opened or undone
 * here: when a post gets no key, the caller has to roll back what was already written.
 */
#include "log_writer.h"

#include "search_form.h"
#include "utf8_text.h"
#include "utf8_encode.h"

namespace kelvra::archive {

namespace {

constexpr std::int64_t posts_per_second = std::int64_t{1} << 24;

}  // namespace

std::optional<std::int64_t> next_post_key(database::connection& c, std::int64_t seconds) {
  // Undated posts share all of the first day's keys.
  const std::int64_t first = seconds * posts_per_second;
  // Second 86400, for example, has the 16777216 keys from 1449551462400 on.
  const std::int64_t last = seconds == 0 ? first_dated_key - 1 : first + posts_per_second - 1;
  statement_run scope(c.last_key_between);
  c.last_key_between.bind(1, first).bind(2, last);
  // A null counts like no row: no key of the range is taken yet.
  if (!c.last_key_between.step() || c.last_key_between.is_null(0)) return first;
  const std::int64_t taken = c.last_key_between.integer(0);
  if (taken >= last) return std::nullopt;
  return taken + 1;
}

void remove_log_content(database::connection& c, std::int64_t log_id) {
  {
    statement_run scope(c.log_post_texts);
    c.log_post_texts.bind(1, log_id);
    while (c.log_post_texts.step()) {
      // The full-text row goes with the values it was inserted with: the same search forms.
      const std::string name =
          to_utf8(search_form(utf16_from_stored_utf8(c.log_post_texts.text(1))));
      const std::string message =
          to_utf8(search_form(utf16_from_stored_utf8(c.log_post_texts.text(2))));
      // Message before name, as insert_post_text binds them, though the query returns the name
      // first.
      c.delete_post_text.bind(1, c.log_post_texts.integer(0)).bind(2, message).bind(3, name).run();
    }
  }
  c.delete_posts.bind(1, log_id).run();
  c.delete_quotes.bind(1, log_id).run();
  c.delete_days.bind(1, log_id).run();
}

std::int64_t write_log(database::connection& c, const found_log_file& f,
                       std::optional<std::int64_t> log_id, const archived_log& log) {
  statement& row = log_id ? c.update_log : c.insert_log;
  // The old posts go before new keys are sought, or they would still take up room in their
  // seconds.
  if (log_id) remove_log_content(c, *log_id);
  row.bind(1, f.path).bind(2, f.size).bind(3, f.mtime);
  if (log.refusal.empty()) {
    // Null, not empty text, marks a log without a refusal: the index run reports an unchanged log
    // as refused when this field is not null.
    row.bind_null(4);
  } else {
    row.bind(4, log.refusal);
  }
  row.bind(5, log.board).bind(6, log.thread_key).bind(7, log.title);
  row.bind(8, static_cast<std::int64_t>(log.posts.size()));
  row.bind(9, log.title_form).bind(10, log.board_form);
  if (log_id) row.bind(11, *log_id);
  row.run();
  // Read before the inserts below, which would change the last row id.
  const std::int64_t id = log_id ? *log_id : sqlite3_last_insert_rowid(c.db.get());

  for (const archived_log_post& p : log.posts) {
    // Each post is inserted before the next key is sought, or two posts of one second would get
    // the same key.
    const std::optional<std::int64_t> key = next_post_key(c, p.seconds);
    if (!key) throw log_overflow{};
    c.insert_post.bind(1, *key).bind(2, id).bind(3, static_cast<std::int64_t>(p.number));
    c.insert_post.bind(4, p.name).bind(5, p.mail).bind(6, p.date).bind(7, p.id).bind(8, p.message);
    c.insert_post.run();
    c.insert_post_text.bind(1, *key).bind(2, p.message_form).bind(3, p.name_form).run();
  }
  for (const auto& [quoted, quoting] : log.quotes) {
    c.insert_quote.bind(1, id).bind(2, static_cast<std::int64_t>(quoted));
    c.insert_quote.bind(3, static_cast<std::int64_t>(quoting)).run();
  }
  for (const auto& [day, posts] : log.days) {
    c.insert_day.bind(1, day).bind(2, id).bind(3, static_cast<std::int64_t>(posts)).run();
  }
  return id;
}

}  // namespace kelvra::archive
