#include "archived_log.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_set>

#include "checked_log.h"
#include "fragment_text.h"
#include "log_place.h"
#include "post_quotes.h"
#include "post_time.h"
#include "search_form.h"
#include "thread_posts.h"
#include "thread_title.h"
#include "utf8_encode.h"

namespace kelvra::archive {

namespace {

// text without the spaces around it (2ch writes one on each side of a message).
utf16_view trimmed(utf16_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && (text[begin] == u' ' || text[begin] == u'\u3000')) ++begin;
  while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\u3000')) --end;
  return text.substr(begin, end - begin);
}

// A 2ch date field's plain text split into the date and the ID it ends with ("... ID:AbCd",
// maybe followed by more, " BE:..."); a したらば post has its ID in a field of its own.
void split_date_and_id(const post& p, utf16_view date, archived_log_post& out) {
  if (!p.id.empty()) {
    out.date = to_utf8(trimmed(date));
    out.id = to_utf8(trimmed(fragment_text(p.id)));
    return;
  }
  std::size_t at = date.find(u"ID:");
  while (at != utf16_view::npos && at > 0 && date[at - 1] != u' ') at = date.find(u"ID:", at + 1);
  if (at == utf16_view::npos) {
    out.date = to_utf8(trimmed(date));
    return;
  }
  out.date = to_utf8(trimmed(date.substr(0, at)));
  const utf16_view rest = date.substr(at + 3);
  out.id = to_utf8(rest.substr(0, std::min(rest.find(u' '), rest.size())));
}

}  // namespace

archived_log read_archived_log(const std::string& path) {
  archived_log out;
  const checked_log read = read_checked_log(path);
  if (!read.refusal.empty()) {
    out.refusal = read.refusal;
    return out;
  }
  const utf16_view content = read.log.content();
  post_reader reader(content);
  const log_place place = place_of_log(path, reader.format() == log_format::shitaraba);
  out.board = place.board;
  out.thread_key = place.thread_key;
  const utf16_text title = display_title(thread_title_field(content, read.log.title()));
  out.title = to_utf8(title);
  out.title_form = to_utf8(search_form(title));
  out.board_form = to_utf8(search_form(utf16_text(place.board.begin(), place.board.end())));

  std::map<std::int64_t, std::uint32_t> days;
  std::unordered_set<std::uint32_t> numbers;
  post p;
  while (reader.next(p)) {
    archived_log_post& a = out.posts.emplace_back();
    a.number = static_cast<std::uint32_t>(p.number);
    numbers.insert(a.number);
    const utf16_text name = fragment_text(p.name);
    const utf16_text message = fragment_text(p.message);
    const utf16_view message_text = trimmed(message);
    const utf16_text date = fragment_text(p.date);
    a.name = to_utf8(name);
    a.mail = to_utf8(fragment_text(p.mail));
    split_date_and_id(p, date, a);
    a.message = to_utf8(message_text);
    a.name_form = to_utf8(search_form(name));
    a.message_form = to_utf8(search_form(message_text));
    // The first day of 1970 is no board's: its keys are the undated posts'.
    a.seconds = post_seconds(date).value_or(0);
    if (a.seconds < seconds_per_day) a.seconds = 0;
    if (a.seconds > 0) ++days[a.seconds / seconds_per_day];
    post_quote_reader quotes(message_text);
    post_quote q;
    while (quotes.next(q)) {
      if (q.number != p.number && q.number <= UINT32_MAX)
        out.quotes.emplace_back(static_cast<std::uint32_t>(q.number), a.number);
    }
  }
  // Only quotes of posts the log holds.
  std::erase_if(out.quotes, [&](const auto& q) { return !numbers.contains(q.first); });
  out.days.assign(days.begin(), days.end());
  return out;
}

}  // namespace kelvra::archive
