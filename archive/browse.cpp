// Reading the archive back: a thread and its posts and quotes, the boards, a board's threads,
// the days.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "archive.h"
#include "connection.h"
#include "post_time.h"

namespace kelvra::archive {

namespace {

thread_summary summary_of(database::connection& c, std::int64_t thread) {
  const log_facts& facts = facts_of_log(c, thread);
  thread_summary s;
  s.thread = thread;
  s.path = facts.path;
  s.board = facts.board;
  s.thread_key = facts.thread_key;
  s.title = facts.title;
  return s;
}

// "YYYY-MM-DD" of days since 1970-01-01.
std::string day_text(std::int64_t day) {
  // Civil from days (H. Hinnant's algorithm).
  const std::int64_t z = day + 719468;
  const std::int64_t era = z / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const std::int64_t d = day_of_year - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = year_of_era + era * 400 + (m <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d));
  return text;
}

// The shard that holds the thread, and the log's row there; null for a number no shard holds.
database::connection* shard_of_thread(database& db, std::int64_t thread, std::int64_t& log_id) {
  const auto shards = static_cast<std::int64_t>(db.shard_count());
  if (thread < 0) return nullptr;
  log_id = thread / shards;
  return &db.shard(static_cast<std::size_t>(thread % shards));
}

}  // namespace

std::optional<thread_summary> thread_of(database& db, std::int64_t thread) {
  std::int64_t log_id = 0;
  database::connection* c = shard_of_thread(db, thread, log_id);
  if (c == nullptr) return std::nullopt;
  c->logs_seen.erase(log_id);  // as it is now, not as an earlier search read it
  thread_summary s = summary_of(*c, log_id);
  if (s.path.empty()) return std::nullopt;
  s.thread = thread;
  statement_run scope(c->log_by_id);
  c->log_by_id.bind(1, log_id);
  if (c->log_by_id.step()) s.posts = static_cast<std::size_t>(c->log_by_id.integer(6));
  return s;
}

std::optional<thread_summary> thread_by_key(database& db, std::string_view board,
                                            std::string_view thread_key) {
  // The log of the first path among the shards that hold one.
  std::optional<std::int64_t> found;
  std::string found_path;
  for (std::size_t k = 0; k < db.shard_count(); ++k) {
    database::connection& c = db.shard(k);
    statement_run scope(c.thread_by_key);
    c.thread_by_key.bind(1, board).bind(2, thread_key);
    if (!c.thread_by_key.step()) continue;
    const std::int64_t thread = c.thread_by_key.integer(0) * c.shards + c.shard;
    const std::string path(c.thread_by_key.text(1));
    if (!found || path < found_path) {
      found = thread;
      found_path = path;
    }
  }
  if (!found) return std::nullopt;
  return thread_of(db, *found);
}

std::vector<archived_post> thread_posts(database& db, std::int64_t thread) {
  std::vector<archived_post> posts;
  std::int64_t log_id = 0;
  database::connection* c = shard_of_thread(db, thread, log_id);
  if (c == nullptr) return posts;
  statement_run scope(c->thread_posts);
  c->thread_posts.bind(1, log_id);
  while (c->thread_posts.step()) {
    archived_post& p = posts.emplace_back();
    p.number = static_cast<std::uint32_t>(c->thread_posts.integer(0));
    p.name = c->thread_posts.text(1);
    p.mail = c->thread_posts.text(2);
    p.date = c->thread_posts.text(3);
    p.id = c->thread_posts.text(4);
    p.message = c->thread_posts.text(5);
  }
  return posts;
}

std::vector<post_quote_link> thread_quotes(database& db, std::int64_t thread) {
  std::vector<post_quote_link> links;
  std::int64_t log_id = 0;
  database::connection* c = shard_of_thread(db, thread, log_id);
  if (c == nullptr) return links;
  statement_run scope(c->thread_quotes);
  c->thread_quotes.bind(1, log_id);
  while (c->thread_quotes.step()) {
    links.push_back({static_cast<std::uint32_t>(c->thread_quotes.integer(0)),
                     static_cast<std::uint32_t>(c->thread_quotes.integer(1))});
  }
  return links;
}

std::vector<board_summary> boards(database& db) {
  std::map<std::string, board_summary> all;
  for (std::size_t k = 0; k < db.shard_count(); ++k) {
    database::connection& c = db.shard(k);
    statement_run scope(c.boards);
    while (c.boards.step()) {
      board_summary& b = all[std::string(c.boards.text(0))];
      b.board = c.boards.text(0);
      b.threads += static_cast<std::size_t>(c.boards.integer(1));
      b.posts += static_cast<std::size_t>(c.boards.integer(2));
    }
  }
  std::vector<board_summary> out;
  out.reserve(all.size());
  for (auto& [name, b] : all) out.push_back(std::move(b));
  return out;
}

thread_page board_threads(database& db, std::string_view board, const page_request& page) {
  // The page of each shard's first skip + count + 1 threads, merged: newest key first, then path.
  std::vector<thread_summary> all;
  for (std::size_t k = 0; k < db.shard_count(); ++k) {
    database::connection& c = db.shard(k);
    statement_run scope(c.board_threads);
    c.board_threads.bind(1, board);
    c.board_threads.bind(2, static_cast<std::int64_t>(page.skip + page.count + 1));
    c.board_threads.bind(3, std::int64_t{0});
    while (c.board_threads.step()) {
      thread_summary& s = all.emplace_back();
      s.thread = c.board_threads.integer(0) * c.shards + c.shard;
      s.path = c.board_threads.text(1);
      s.board = board;
      s.thread_key = c.board_threads.text(2);
      s.title = c.board_threads.text(3);
      s.posts = static_cast<std::size_t>(c.board_threads.integer(4));
    }
  }
  std::sort(all.begin(), all.end(), [](const thread_summary& a, const thread_summary& b) {
    return a.thread_key != b.thread_key ? a.thread_key > b.thread_key : a.path < b.path;
  });
  thread_page out;
  for (std::size_t k = page.skip; k < all.size(); ++k) {
    if (out.threads.size() == page.count) {
      out.more = true;
      break;
    }
    out.threads.push_back(std::move(all[k]));
  }
  return out;
}

std::vector<day_summary> days(database& db, std::string_view board) {
  std::map<std::int64_t, std::size_t, std::greater<>> all;
  for (std::size_t k = 0; k < db.shard_count(); ++k) {
    database::connection& c = db.shard(k);
    statement& s = board.empty() ? c.days_all : c.days_of_board;
    statement_run scope(s);
    if (!board.empty()) s.bind(1, board);
    while (s.step()) all[s.integer(0)] += static_cast<std::size_t>(s.integer(1));
  }
  std::vector<day_summary> out;
  out.reserve(all.size());
  for (const auto& [day, posts] : all) out.push_back({day_text(day), posts});
  return out;
}

}  // namespace kelvra::archive
