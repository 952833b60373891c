// Reading the archive back: a thread and its posts and quotes, the boards, a board's threads,
// the days.
#include <cstdio>

#include "archive.h"
#include "connection.h"
#include "post_time.h"

namespace kelvra::archive {

namespace {

// Copies the strings out of logs_seen, so the summary stays valid when that map is cleared. posts
// is left at 0, since it is not taken from the cached facts; thread_of fills it in.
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
  // The division rounds toward zero, so z must not be negative. The days an index run stores are 1
  // or later, because undated posts get none.
  const std::int64_t era = z / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  // Years are counted from 1 March, which puts the leap day at the end. Day 19723 gives z =
  // 739191, era 5, day_of_era 8706, year_of_era 23 and day_of_year 306.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Month 0 is March. Going on with day_of_year 306: mp = 1532 / 153 = 10, d = 306 - 306 + 1 = 1,
  // m = 10 - 9 = 1. January and February belong to the next calendar year, so y = 23 + 2000 + 1
  // and the text is "2024-01-01".
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const std::int64_t d = day_of_year - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = year_of_era + era * 400 + (m <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d));
  return text;
}

}  // namespace

std::optional<thread_summary> thread_of(database& db, std::int64_t thread) {
  database::connection& c = db.internals();
  c.logs_seen.erase(thread);  // as it is now, not as an earlier search read it
  thread_summary s = summary_of(c, thread);
  // No stored row, or a refused log, leaves the path empty; both count as no such thread.
  if (s.path.empty()) return std::nullopt;
  statement_run scope(c.log_by_id);
  c.log_by_id.bind(1, thread);
  // Column 6 of log_by_id is the log's count of posts, which the cached facts do not take over.
  if (c.log_by_id.step()) s.posts = static_cast<std::size_t>(c.log_by_id.integer(6));
  return s;
}

// When logs in several folders share a board and key, the one whose path sorts first is taken, so
// the same address leads to the same log while the archive is unchanged.
std::optional<thread_summary> thread_by_key(database& db, std::string_view board,
                                            std::string_view thread_key) {
  database::connection& c = db.internals();
  std::int64_t id = 0;
  {
    statement_run scope(c.thread_by_key);
    c.thread_by_key.bind(1, board).bind(2, thread_key);
    if (!c.thread_by_key.step()) return std::nullopt;
    id = c.thread_by_key.integer(0);
  }
  return thread_of(db, id);
}

// A number that names no thread gives an empty list, not an error; thread_of tells the two apart.
std::vector<archived_post> thread_posts(database& db, std::int64_t thread) {
  database::connection& c = db.internals();
  std::vector<archived_post> posts;
  statement_run scope(c.thread_posts);
  c.thread_posts.bind(1, thread);
  while (c.thread_posts.step()) {
    archived_post& p = posts.emplace_back();
    p.number = static_cast<std::uint32_t>(c.thread_posts.integer(0));
    p.name = c.thread_posts.text(1);
    p.mail = c.thread_posts.text(2);
    p.date = c.thread_posts.text(3);
    p.id = c.thread_posts.text(4);
    p.message = c.thread_posts.text(5);
  }
  return posts;
}

std::vector<post_quote_link> thread_quotes(database& db, std::int64_t thread) {
  database::connection& c = db.internals();
  std::vector<post_quote_link> links;
  statement_run scope(c.thread_quotes);
  c.thread_quotes.bind(1, thread);
  while (c.thread_quotes.step()) {
    // The query selects quoting before quoted, the order of from and to. insert_quote takes them
    // the other way round, so keep the two apart when changing either.
    links.push_back({static_cast<std::uint32_t>(c.thread_quotes.integer(0)),
                     static_cast<std::uint32_t>(c.thread_quotes.integer(1))});
  }
  return links;
}

// Logs with a refusal have a row too, but are left out of both counts.
std::vector<board_summary> boards(database& db) {
  database::connection& c = db.internals();
  std::vector<board_summary> out;
  statement_run scope(c.boards);
  while (c.boards.step()) {
    out.push_back({std::string(c.boards.text(0)), static_cast<std::size_t>(c.boards.integer(1)),
                   static_cast<std::size_t>(c.boards.integer(2))});
  }
  return out;
}

thread_page board_threads(database& db, std::string_view board, const page_request& page) {
  database::connection& c = db.internals();
  thread_page out;
  statement_run scope(c.board_threads);
  c.board_threads.bind(1, board);
  // One row beyond the page is asked for, only to learn whether more follow: with count 20 the
  // limit is 21, and a 21st row sets more without being added.
  c.board_threads.bind(2, static_cast<std::int64_t>(page.count + 1));
  c.board_threads.bind(3, static_cast<std::int64_t>(page.skip));
  while (c.board_threads.step()) {
    if (out.threads.size() == page.count) {
      out.more = true;
      break;
    }
    thread_summary& s = out.threads.emplace_back();
    s.thread = c.board_threads.integer(0);
    s.path = c.board_threads.text(1);
    s.board = board;
    s.thread_key = c.board_threads.text(2);
    s.title = c.board_threads.text(3);
    s.posts = static_cast<std::size_t>(c.board_threads.integer(4));
  }
  return out;
}

// Posts without a readable date are in no day, so the counts can add up to less than the board's
// posts.
std::vector<day_summary> days(database& db, std::string_view board) {
  database::connection& c = db.internals();
  // Both statements yield the day and then the sum, so one loop reads either; only days_of_board
  // has a parameter to bind.
  statement& s = board.empty() ? c.days_all : c.days_of_board;
  std::vector<day_summary> out;
  statement_run scope(s);
  if (!board.empty()) s.bind(1, board);
  while (s.step()) out.push_back({day_text(s.integer(0)), static_cast<std::size_t>(s.integer(1))});
  return out;
}

}  // namespace kelvra::archive
