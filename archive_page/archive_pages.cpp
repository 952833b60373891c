/*
 * Writes the archive's web pages as HTML: the boards, search results, threads, single posts, days
 * and refusals. A page function that takes request values checks them first and returns a refusal
 * with its status when one is wrong; only then does it create a page_writer, fill it from the
 * database and finish it. Text from the archive or the request reaches the page through html or
 * url_component, the page's own markup through raw. The style sheet and script at the end depend
 * on the class names and ids written here.
 */
#include "archive_pages.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "page_text.h"
#include "post_ids.h"
#include "post_quotes.h"
#include "thread_stylesheet.h"
#include "utf8_encode.h"
#include "utf8_text.h"

namespace kelvra::archive_page {

namespace {

using namespace kelvra::archive;

// A page's HTML as it is written: the head, the site's bar with the search form, the content,
// the end.
class page_writer {
 public:
  // Writes everything up to the opened main element, so a caller adds only content and then calls
  // finish. The query goes back into the search field, where the reader can change it.
  page_writer(page_language language, std::string_view title, std::string_view query = {})
      : language_(language) {
    html_ += "<!DOCTYPE html>\n<html lang=\"";
    html_ += language_tag(language);
    html_ += "\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    html(title);
    html_ += " - ";
    label_text(label::archive);
    html_ +=
        "</title>\n<meta name=\"viewport\" content=\"width=device-width\">\n"
        "<link rel=\"stylesheet\" href=\"/page.css\">\n"
        "<script src=\"/page.js\" defer></script>\n</head>\n<body>\n"
        "<header class=\"site\"><a class=\"home\" href=\"/\">";
    label_text(label::archive);
    html_ +=
        "</a>\n<form class=\"search\" action=\"/search\" method=\"get\" role=\"search\">"
        "<label for=\"q\">";
    label_text(label::query);
    html_ += "</label> <input id=\"q\" name=\"q\" type=\"search\" size=\"40\" value=\"";
    html(query);
    html_ += "\"> <button type=\"submit\">";
    label_text(label::search);
    html_ += "</button></form>\n<nav class=\"browse\"><a href=\"/\">";
    label_text(label::boards);
    html_ += "</a> <a href=\"/days\">";
    label_text(label::days);
    html_ += "</a></nav></header>\n<main>\n";
  }

  page_language language() const noexcept { return language_; }

  // Markup of the page's own.
  page_writer& raw(std::string_view markup) {
    // Appended as it is, without escaping. Callers pass fixed markup, decimal numbers and post
    // ids; anything a user could have written belongs in html or url_component.
    html_ += markup;
    return *this;
  }
  // Text of the archive or of the request.
  page_writer& html(std::string_view text, bool line_breaks = false) {
    // Only the text of a message asks for line_breaks; names, titles and snippets do not.
    append_html(text, html_, line_breaks);
    return *this;
  }
  page_writer& label_text(label l) { return html(text_of(l, language_)); }
  page_writer& number(std::size_t n) { return raw(std::to_string(n)); }
  // For a value inside an address, such as the board name after "/board?b=".
  page_writer& url_component(std::string_view text) {
    append_url_component(text, html_);
    return *this;
  }

  // Moves the text out of the writer, so it is the last call on a page.
  page_answer finish(int status = 200) {
    html_ += "</main>\n</body>\n</html>\n";
    return {status, std::move(html_)};
  }

 private:
  page_language language_;
  std::string html_;
};

page_answer refusal(int status, label reason, page_language language, std::string_view detail = {},
                    std::string_view query = {}) {
  // Any status but 404 gets the heading of a bad request; the answer still carries the status
  // given.
  const label heading = status == 404 ? label::not_found : label::bad_request;
  page_writer page(language, text_of(heading, language), query);
  page.raw("<h1>").label_text(heading).raw("</h1>\n<p class=\"reason\">").label_text(reason);
  if (!detail.empty()) page.raw(" ").html(detail);
  page.raw("</p>\n");
  return page.finish(status);
}

// A positive number of at most max written in decimal digits only; none otherwise.
std::optional<std::size_t> positive_number(std::string_view text, std::size_t max) {
  // Eighteen digits stay below 10^18, so the sum below cannot overflow 64 bits and max can be
  // compared afterwards. Leading zeros are accepted and count as digits: "007" is 7, but nineteen
  // digits are refused whatever their value.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::size_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  if (n == 0 || n > max) return std::nullopt;
  return n;
}

// The page a request asks for, from 1; none when it names none (absent is the first).
std::optional<std::size_t> page_number(request_value page) {
  // A null pointer is an absent parameter. One that is present but empty goes on to
  // positive_number, which refuses it.
  if (page == nullptr) return 1;
  return positive_number(*page, max_page);
}

// Page 1 skips nothing, page 3 skips two pages of results. The page must be at least 1, which
// page_number ensures, or the subtraction would wrap around. Callers also use skip + 1 as the
// number of the first item in the list.
page_request request_of_page(std::size_t page) {
  return {.skip = (page - 1) * results_per_page, .count = results_per_page};
}

// "/search?q=id%3AID": the search for a poster's posts across the archive.
void append_id_search(page_writer& page, std::string_view id) {
  page.raw("/search?q=").url_component("id:").url_component(id);
}

// An ID a query can name as one term: without white space or quotes.
bool searchable_id(std::string_view id) {
  return !id.empty() && id.find_first_of(" \t\"") == std::string_view::npos;
}

// Writes nothing for a post without an ID. An ID that a query cannot name as one term is shown as
// plain text instead of a link.
void append_id(page_writer& page, std::string_view id) {
  if (id.empty()) return;
  page.raw(" <span class=\"id\">ID:");
  if (searchable_id(id)) {
    page.raw("<a href=\"");
    append_id_search(page, id);
    page.raw("\">").html(id).raw("</a>");
  } else {
    page.html(id);
  }
  page.raw("</span>");
}

// Writes only the address, so the caller supplies the quotes of the attribute. Number 0 stands for
// the thread as a whole: thread 12 with number 0 gives "/thread/12", and any other number adds the
// fragment of that post.
void append_thread_link(page_writer& page, std::int64_t thread, std::uint32_t number) {
  page.raw("/thread/").raw(std::to_string(thread));
  if (number > 0) {
    std::string id = "#";
    append_post_id(number, id);
    page.raw(id);
  }
}

// The name is written twice, encoded for the address and then escaped as the visible text.
void append_board_link(page_writer& page, std::string_view board) {
  page.raw("<a class=\"board\" href=\"/board?b=").url_component(board).raw("\">");
  page.html(board).raw("</a>");
}

// Links to the neighbouring pages of a list at base (an address ending in '?' or '&').
void append_page_links(page_writer& page, const std::string& base, std::size_t number, bool more) {
  // A list that fits on one page gets no links.
  if (number == 1 && !more) return;
  page.raw("<nav class=\"pages\">");
  if (number > 1) {
    // The base ends in '&' or '?' and stands inside an attribute, so it goes through html rather
    // than raw.
    page.raw("<a rel=\"prev\" href=\"").html(base).raw("page=").number(number - 1).raw("\">");
    page.label_text(label::previous_page).raw("</a> ");
  }
  page.label_text(label::page).raw(" ").number(number);
  // No link leads past max_page, since page_number would refuse the address. On the last allowed
  // page the list simply ends, even when there is more.
  if (more && number < max_page) {
    page.raw(" <a rel=\"next\" href=\"").html(base).raw("page=").number(number + 1).raw("\">");
    page.label_text(label::next_page).raw("</a>");
  }
  page.raw("</nav>\n");
}

// Found posts as a list: each its thread's title linking to the post, board, number, name,
// date, ID and the snippet with its matches marked.
void append_found_posts(page_writer& page, const found_page& found, std::size_t first) {
  // The list starts counting at first, so numbering carries on from one page to the next.
  page.raw("<ol class=\"results\" start=\"").number(first).raw("\">\n");
  for (const found_post& p : found.posts) {
    page.raw("<li class=\"result\"><p class=\"head\"><a class=\"thread\" href=\"");
    append_thread_link(page, p.thread, p.number);
    // A thread without a title is called by its key, here and on the other pages.
    page.raw("\">").html(p.title.empty() ? p.thread_key : p.title).raw("</a> ");
    append_board_link(page, p.board);
    page.raw(" <span class=\"number\">").number(p.number).raw("</span> <span class=\"name\">");
    page.html(p.name).raw("</span> <span class=\"date\">").html(p.date).raw("</span>");
    append_id(page, p.id);
    page.raw("</p>\n<p class=\"snippet\">");
    // The offset up to which the snippet is already written. With "a cat sat" and a mark at 2 of
    // length 3, the loop writes "a " and the marked "cat", and the rest, " sat", follows after it.
    std::size_t at = 0;
    const std::string_view snippet = p.snippet;
    for (const text_mark& m : p.marks) {
      // Marks are expected in ascending order. One that starts inside text already written, or
      // ends beyond the snippet, is left out, because the substr calls below rely on both bounds;
      // its text still appears, unmarked.
      if (m.offset < at || m.offset + m.length > snippet.size()) continue;
      page.html(snippet.substr(at, m.offset - at)).raw("<mark>");
      page.html(snippet.substr(m.offset, m.length)).raw("</mark>");
      at = m.offset + m.length;
    }
    page.html(snippet.substr(at)).raw("</p></li>\n");
  }
  page.raw("</ol>\n");
}

// ---- A thread -------------------------------------------------------------------------------

std::vector<std::size_t> numbers_of(const std::vector<archived_post>& posts) {
  // Order and repeated numbers are kept, as the posts have them.
  std::vector<std::size_t> numbers;
  numbers.reserve(posts.size());
  for (const archived_post& p : posts) numbers.push_back(p.number);
  return numbers;
}

// The id of each post in the order of the thread.
std::string next_id(post_ids& ids, std::uint32_t number) {
  // Each call moves ids on by one post. It has to be called once for each post, in thread order,
  // also for posts that are not shown.
  std::string id;
  ids.append_next(number, id);
  return id;
}

// What a thread page shows of each post besides the post: who quotes it and its ID's posts.
struct thread_view {
  std::set<std::uint32_t> numbers;  // the posts the thread holds
  post_numbers ids_of;              // the posts' ids, by the rule of kelvra html's documents
  std::map<std::uint32_t, std::vector<std::uint32_t>> replies;  // quoted post -> quoting posts
  std::map<std::string, std::vector<std::uint32_t>> by_id;      // ID -> its posts

  // Collects in one pass over the posts and one over the quotes what append_post later looks up
  // for each post, so that no post has to search the whole thread.
  thread_view(const std::vector<archived_post>& posts, const std::vector<post_quote_link>& quotes)
      : ids_of(numbers_of(posts)) {
    for (const archived_post& p : posts) {
      numbers.insert(p.number);
      // Posts without an ID are not grouped, so by_id has no empty key and append_post finds
      // nothing for them.
      if (!p.id.empty()) {
        std::vector<std::uint32_t>& same = by_id[p.id];
        // Two posts in a row with the same number and ID are entered once: 4, 4, 9 becomes 4, 9.
        // Only the last entry is compared, so this covers repeats that follow each other within
        // the ID's posts.
        if (same.empty() || same.back() != p.number) same.push_back(p.number);
      }
    }
    for (const post_quote_link& q : quotes) {
      // A quote counts only between two different posts of this thread. Anything else would give a
      // link without a target, or a post listed as its own reply.
      if (!numbers.contains(q.from) || !numbers.contains(q.to) || q.from == q.to) continue;
      std::vector<std::uint32_t>& r = replies[q.to];
      // A post that quotes another twice is listed once among its replies.
      if (std::find(r.begin(), r.end(), q.from) == r.end()) r.push_back(q.from);
    }
  }
};

// A link to post n of the page that shows the post beside it on hover or focus (page.js).
void append_quote_link(page_writer& page, std::uint32_t n, std::string_view text) {
  // The script on the page finds these links by the class "quote", drops the first character of
  // the href and looks up the rest as an element id. The href must therefore stay a bare "#" with
  // the id.
  std::string id = "#";
  append_post_id(n, id);
  page.raw("<a class=\"quote\" href=\"").raw(id).raw("\">").html(text).raw("</a>");
}

// Each link brings its own leading space, so the caller writes only the label before the list.
void append_numbers_as_quotes(page_writer& page, const std::vector<std::uint32_t>& numbers) {
  for (const std::uint32_t n : numbers) {
    page.raw(" ");
    append_quote_link(page, n, ">>" + std::to_string(n));
  }
}

// The message with each quote of a post of the thread as a link to it.
void append_message(page_writer& page, std::string_view message, const thread_view& view) {
  page.raw("<p class=\"message\">");
  // The quotes come as offsets into the UTF-16 text, so the message is converted once, cut there,
  // and each piece turned back into UTF-8 for the page.
  const utf16_text text = utf16_from_stored_utf8(message);
  post_quote_reader quotes(text);
  // The end of the text already on the page, in UTF-16 units. Each unit is written once, either as
  // plain text or inside a link.
  std::size_t written = 0;
  std::string piece;
  // Writes the plain text from written up to end and moves written there; it may be empty, as
  // between two quotes side by side.
  const auto text_until = [&](std::size_t end) {
    piece.clear();
    append_utf8(utf16_view(text).substr(written, end - written), piece);
    page.html(piece, true);
    written = end;
  };
  for (post_quote q; quotes.next(q);) {
    // The range is tested before the cast, which would otherwise turn 4294967301 into 5 and link
    // to the wrong post. A quote passed over here leaves written alone, so it comes out as
    // ordinary text with the next piece.
    if (q.number > UINT32_MAX || !view.numbers.contains(static_cast<std::uint32_t>(q.number)))
      continue;
    text_until(q.offset);
    piece.clear();
    append_utf8(utf16_view(text).substr(q.offset, q.length), piece);
    // The link shows the quote as the message has it, not a number written anew.
    append_quote_link(page, static_cast<std::uint32_t>(q.number), piece);
    written = q.offset + q.length;
  }
  // What follows the last link, or the whole message when it quotes no post of the thread.
  text_until(text.size());
  page.raw("</p>\n");
}

// The post's element has id; the first post of its number (id "pN") also shows the posts that
// quote that number and its ID's posts, which a later one ("pN-K") would repeat.
void append_post(page_writer& page, const thread_summary& thread, const archived_post& p,
                 const std::string& id, const thread_view& view) {
  page.raw("<div class=\"post\" id=\"").raw(id);
  page.raw("\">\n<p class=\"head\"><a class=\"number\" href=\"");
  // The number leads to the page of this post alone, unlike append_thread_link, which leads to its
  // place in the thread.
  page.raw("/thread/").raw(std::to_string(thread.thread)).raw("/").number(p.number);
  page.raw("\">").number(p.number).raw("</a> <span class=\"name\">").html(p.name);
  page.raw("</span> <span class=\"mail\">").html(p.mail).raw("</span> <span class=\"date\">");
  page.html(p.date).raw("</span>");
  append_id(page, p.id);
  page.raw("</p>\n");
  append_message(page, p.message, view);
  // Only the id of a repeated number holds a '-', so this test separates later posts from the
  // first without another lookup.
  if (id.find('-') != std::string::npos) {
    page.raw("</div>\n");
    return;
  }
  if (const auto r = view.replies.find(p.number); r != view.replies.end()) {
    page.raw("<p class=\"replies\">").label_text(label::replies).raw(":");
    append_numbers_as_quotes(page, r->second);
    page.raw("</p>\n");
  }
  if (const auto same = view.by_id.find(p.id); same != view.by_id.end()) {
    // The count in brackets includes this post, the links leave it out. For an ID with posts 2, 5
    // and 9, post 5 shows (3) and links to 2 and 9. An ID used by a single post number gets no
    // line at all.
    std::vector<std::uint32_t> others;
    for (const std::uint32_t n : same->second)
      if (n != p.number) others.push_back(n);
    if (!others.empty()) {
      page.raw("<p class=\"same-id\">").label_text(label::same_id).raw(" (");
      page.number(same->second.size()).raw("):");
      append_numbers_as_quotes(page, others);
      if (searchable_id(p.id)) {
        page.raw(" · <a href=\"");
        append_id_search(page, p.id);
        page.raw("\">").label_text(label::same_id_archive).raw("</a>");
      }
      page.raw("</p>\n");
    }
  }
  page.raw("</div>\n");
}

// Holds exactly one of the two: the thread, or the answer to send in its place. Callers test
// refusal first and may then use thread unchecked.
struct thread_request {
  std::optional<thread_summary> thread;
  std::optional<page_answer> refusal;
};

thread_request find_thread(database& db, std::string_view text, page_language language) {
  // The upper limit keeps the cast to a signed 64-bit number in range. Text that is no such number
  // is a bad request, while a proper number without a thread is not found.
  const std::optional<std::size_t> number = positive_number(text, INT64_MAX / 2);
  if (!number) return {std::nullopt, refusal(400, label::bad_thread, language)};
  std::optional<thread_summary> thread = thread_of(db, static_cast<std::int64_t>(*number));
  if (!thread) return {std::nullopt, refusal(404, label::unknown_thread, language)};
  return {std::move(thread), std::nullopt};
}

// The opening shared by the thread page and the page of a single post. The number of posts is that
// of the whole thread on both.
void append_thread_heading(page_writer& page, const thread_summary& t) {
  page.raw("<h1>").html(t.title.empty() ? t.thread_key : t.title).raw("</h1>\n");
  page.raw("<p class=\"thread-facts\">").label_text(label::board).raw(": ");
  append_board_link(page, t.board);
  page.raw(" · ").label_text(label::thread_key).raw(": ").html(t.thread_key).raw(" · ");
  page.number(t.posts).raw(" ").label_text(label::posts).raw("</p>\n");
}

// The board the archive holds by that name; none when it holds none.
std::optional<board_summary> find_board(database& db, std::string_view board) {
  // Names are compared exactly, so the request must spell the board as the archive has it.
  for (board_summary& b : boards(db))
    if (b.board == board) return std::move(b);
  return std::nullopt;
}

}  // namespace

// Takes nothing from a request but the language, so it never refuses. It is also what search_page
// returns for a query of white space only.
page_answer home_page(database& db, page_language language) {
  page_writer page(language, text_of(label::search, language));
  page.raw("<h1>").label_text(label::archive).raw("</h1>\n<p class=\"help\">");
  page.label_text(label::search_help).raw("</p>\n<h2>").label_text(label::boards);
  page.raw("</h2>\n<ul class=\"boards\">\n");
  for (const board_summary& b : boards(db)) {
    page.raw("<li>");
    append_board_link(page, b.board);
    page.raw(" (").number(b.threads).raw(" ").label_text(label::threads).raw(", ");
    page.number(b.posts).raw(" ").label_text(label::posts).raw(")</li>\n");
  }
  page.raw("</ul>\n");
  return page.finish();
}

// The checks run from the text's encoding to its meaning, so that later steps can rely on the
// earlier ones: well-formed, short enough, free of control characters, a valid page number, not
// blank, and parsed. Only from the page number on does a refusal put the query back into the form.
page_answer search_page(database& db, request_value query, request_value page_text,
                        page_language language) {
  const std::string_view text = query ? std::string_view(*query) : std::string_view();
  const std::size_t length = utf8_length(text);
  // not_utf8 is returned in place of a length, so it has to be ruled out before the value is
  // compared with a limit.
  if (length == not_utf8) return refusal(400, label::not_utf8, language);
  if (length > max_query_length) return refusal(400, label::query_too_long, language);
  // A form sends text; a NUL or an escape sequence is none (white space stays white space).
  if (std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of characters beyond ASCII are negative and would pass
        // for control characters without this cast.
        const auto b = static_cast<unsigned char>(c);
        return (b < 0x20 && c != '\t' && c != '\n' && c != '\r') || b == 0x7F;
      }))
    return refusal(400, label::control_character, language);
  const std::optional<std::size_t> number = page_number(page_text);
  if (!number) return refusal(400, label::bad_page_number, language, {}, text);
  // Comes after the check of the page number, so a blank query with a bad page number is refused
  // rather than answered with the home page.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return home_page(db, language);
  search_query parsed;
  try {
    parsed = parse_query(text);
  } catch (const query_error& e) {
    // The parser's own message follows the general reason, and the query stays in the form to be
    // corrected.
    return refusal(400, label::bad_query, language, std::string(": ") + e.what(), text);
  }
  const found_page found = search(db, parsed, request_of_page(*number));
  page_writer page(language, text, text);
  page.raw("<h1>").label_text(label::results).raw(": <q>").html(text).raw("</q></h1>\n");
  // This also answers a page past the last result; append_page_links then still offers the way
  // back.
  if (found.posts.empty()) {
    page.raw("<p class=\"none\">").label_text(label::no_results).raw("</p>\n");
  } else {
    append_found_posts(page, found, request_of_page(*number).skip + 1);
  }
  // The query is encoded again from the text as received, so each page of the list repeats the
  // same search.
  std::string base = "/search?q=";
  append_url_component(text, base);
  base += '&';
  append_page_links(page, base, *number, found.more);
  return page.finish();
}

page_answer thread_page(database& db, std::string_view thread, page_language language) {
  thread_request found = find_thread(db, thread, language);
  // The refusal is a member of found, which a plain return would copy, so it is moved explicitly.
  if (found.refusal) return std::move(*found.refusal);
  // Refers into found, which therefore has to stay in place until the page is finished.
  const thread_summary& t = *found.thread;
  const std::vector<archived_post> posts = thread_posts(db, t.thread);
  const thread_view view(posts, thread_quotes(db, t.thread));
  page_writer page(language, t.title.empty() ? t.thread_key : t.title);
  append_thread_heading(page, t);
  post_ids ids(view.ids_of);
  // The ids are drawn in the same order as the posts are written, which is the order post_page
  // follows too, so a post has the same id on both pages.
  for (const archived_post& p : posts) append_post(page, t, p, next_id(ids, p.number), view);
  return page.finish();
}

page_answer post_page(database& db, std::string_view thread, std::string_view post,
                      page_language language) {
  thread_request found = find_thread(db, thread, language);
  if (found.refusal) return std::move(*found.refusal);
  // The limit makes the casts to 32 bits below lossless. The thread is looked up first, so an
  // unknown thread is reported before a bad post number.
  const std::optional<std::size_t> number = positive_number(post, UINT32_MAX);
  if (!number) return refusal(400, label::bad_post_number, language);
  const thread_summary& t = *found.thread;
  // The whole thread is read for one post, because its replies, the other posts of its ID and its
  // element id all depend on the rest.
  const std::vector<archived_post> posts = thread_posts(db, t.thread);
  const thread_view view(posts, thread_quotes(db, t.thread));
  if (!view.numbers.contains(static_cast<std::uint32_t>(*number)))
    return refusal(404, label::unknown_post, language);
  page_writer page(language, t.title.empty() ? t.thread_key : t.title);
  append_thread_heading(page, t);
  post_ids ids(view.ids_of);
  for (const archived_post& p : posts) {
    // Drawn for each post before the test, since skipping the others would shift the count and
    // give a repeated number the wrong id. When several posts share the number, all of them are
    // shown.
    const std::string id = next_id(ids, p.number);
    if (p.number == *number) append_post(page, t, p, id, view);
  }
  page.raw("<p><a href=\"");
  // Back to the thread, at the first post of this number.
  append_thread_link(page, t.thread, static_cast<std::uint32_t>(*number));
  page.raw("\">").html(t.title.empty() ? t.thread_key : t.title).raw("</a></p>\n");
  return page.finish();
}

page_answer board_page(database& db, request_value board, request_value page_text,
                       page_language language) {
  // A missing board counts as an unknown one and gives 404, while a name that is not UTF-8 is a
  // bad request.
  if (board == nullptr) return refusal(404, label::unknown_board, language);
  if (utf8_length(*board) == not_utf8) return refusal(400, label::not_utf8, language);
  const std::optional<std::size_t> number = page_number(page_text);
  if (!number) return refusal(400, label::bad_page_number, language);
  const std::optional<board_summary> b = find_board(db, *board);
  if (!b) return refusal(404, label::unknown_board, language);
  // Qualified because the function thread_page of this namespace hides the type of the same name.
  const archive::thread_page threads = board_threads(db, *board, request_of_page(*number));
  page_writer page(language, *board);
  page.raw("<h1>").label_text(label::board).raw(": ").html(*board).raw("</h1>\n<p>");
  // These totals are for the whole board; the list below holds only the threads of the page asked
  // for.
  page.number(b->threads).raw(" ").label_text(label::threads).raw(", ").number(b->posts);
  page.raw(" ").label_text(label::posts).raw(" · <a href=\"/days?b=").url_component(*board);
  page.raw("\">").label_text(label::days).raw("</a></p>\n<ol class=\"threads\" start=\"");
  page.number(request_of_page(*number).skip + 1).raw("\">\n");
  for (const thread_summary& t : threads.threads) {
    page.raw("<li><a class=\"thread\" href=\"");
    // Number 0 links to the top of the thread.
    append_thread_link(page, t.thread, 0);
    page.raw("\">").html(t.title.empty() ? t.thread_key : t.title).raw("</a> (");
    page.number(t.posts).raw(")</li>\n");
  }
  page.raw("</ol>\n");
  std::string base = "/board?b=";
  append_url_component(*board, base);
  base += '&';
  append_page_links(page, base, *number, threads.more);
  return page.finish();
}

page_answer days_page(database& db, request_value board, page_language language) {
  if (board != nullptr && utf8_length(*board) == not_utf8)
    return refusal(400, label::not_utf8, language);
  // An absent board and an empty one mean the same: the days of the whole archive, with no lookup
  // of a board and no name in the heading.
  const std::string_view of = board ? std::string_view(*board) : std::string_view();
  if (!of.empty() && !find_board(db, of)) return refusal(404, label::unknown_board, language);
  page_writer page(language, text_of(label::days, language));
  page.raw("<h1>").label_text(label::days);
  if (!of.empty()) page.raw(": ").html(of);
  page.raw("</h1>\n<ul class=\"days\">\n");
  for (const day_summary& d : days(db, of)) {
    page.raw("<li><a href=\"/day?d=").url_component(d.day).raw("\">").html(d.day);
    page.raw("</a> (").number(d.posts).raw(")</li>\n");
  }
  page.raw("</ul>\n");
  return page.finish();
}

page_answer day_page(database& db, request_value day, request_value page_text,
                     page_language language) {
  // The order matters: the pointer is tested before it is used, and the encoding before the text
  // is read as a day.
  if (day == nullptr || utf8_length(*day) == not_utf8 || !query_day(*day))
    return refusal(400, label::bad_day, language);
  const std::optional<std::size_t> number = page_number(page_text);
  if (!number) return refusal(400, label::bad_page_number, language);
  // Declared outside the try block because the page below is built from it. A query_error raised
  // while the posts are fetched gets the same answer as a day that fails the first check.
  found_page found;
  try {
    found = posts_of_day(db, *day, request_of_page(*number));
  } catch (const query_error&) {
    return refusal(400, label::bad_day, language);
  }
  page_writer page(language, *day);
  page.raw("<h1>").html(*day).raw("</h1>\n");
  if (found.posts.empty()) {
    page.raw("<p class=\"none\">").label_text(label::no_results).raw("</p>\n");
  } else {
    // Same list as for a search, numbered on from the pages before.
    append_found_posts(page, found, request_of_page(*number).skip + 1);
  }
  std::string base = "/day?d=";
  append_url_component(*day, base);
  base += '&';
  append_page_links(page, base, *number, found.more);
  return page.finish();
}

// For refusals decided outside the page functions. Only 404 has a text of its own; other statuses
// share that of a bad request.
page_answer error_page(int status, page_language language) {
  return refusal(status, status == 404 ? label::not_found : label::bad_request, language);
}

// Answers with status 500 and asks nothing of the database, so it can still be written when the
// database is what failed. The reason is escaped like other text.
page_answer failed_page(std::string_view reason, page_language language) {
  page_writer page(language, text_of(label::failed, language));
  page.raw("<h1>").label_text(label::failed).raw("</h1>\n<p class=\"reason\">").html(reason);
  page.raw("</p>\n");
  return page.finish(500);
}

const std::string& page_stylesheet() {
  // Put together on the first call and kept for the life of the program, so the returned reference
  // stays valid; C++ makes this first call safe between threads. The shared thread rules come
  // first, so that a rule here of equal weight overrides them.
  static const std::string sheet =
      std::string(thread_stylesheet) +
      "header.site{display:flex;flex-wrap:wrap;gap:.5em 1em;align-items:center;"
      "padding:.6em 0;border-bottom:1px solid #ccc}\n"
      ".home{font-weight:bold}\n"
      "input,button{font:inherit}\n"
      ":focus-visible{outline:3px solid #e07000;outline-offset:2px}\n"
      "a:focus{outline:3px solid #e07000;outline-offset:1px}\n"
      "mark{background:#ffe45c;color:inherit}\n"
      ".results{padding-left:2em}.result{margin:0 0 1em}\n"
      ".snippet{margin:.2em 0 0;overflow-wrap:anywhere}\n"
      ".board{font-size:.9em}\n"
      ".id{color:#777}\n"
      ".replies,.same-id{margin:.2em 0 0 1.5em;font-size:.9em;color:#555}\n"
      ".post:target{background:#fff6d5}\n"
      ".popup{position:absolute;z-index:10;max-width:40em;margin:0;padding:.4em .8em;"
      "background:#fff;border:1px solid #888;box-shadow:2px 2px 6px rgba(0,0,0,.3)}\n"
      ".pages{margin:1em 0}\n"
      ".reason{font-weight:bold}\n";
  return sheet;
}

// The popup is a clone, so the post itself stays in place. Ids are removed from the clone because
// a second element with the same id would make later lookups ambiguous, and its links leave the
// tab order. Scroll offsets are added since the popup is placed in the document while the link is
// measured in the window. Moving the pointer within one link does not hide it, and show hides the
// previous popup first, so at most one exists.
std::string_view page_script() noexcept {
  // On hover over a quote, or focus on it, a copy of the quoted post beside it; it goes with
  // the pointer or the focus, or with Escape. Only posts of the page itself are shown.
  return R"(
(function () {
  var shown = null;
  function hide() { if (shown) { shown.remove(); shown = null; } }
  function show(link) {
    hide();
    var id = link.getAttribute('href').slice(1);
    var post = document.getElementById(id);
    if (!post) return;
    shown = post.cloneNode(true);
    shown.removeAttribute('id');
    shown.querySelectorAll('[id]').forEach(function (e) { e.removeAttribute('id'); });
    shown.querySelectorAll('a').forEach(function (a) { a.tabIndex = -1; });
    shown.className = 'post popup';
    shown.setAttribute('role', 'tooltip');
    var place = link.getBoundingClientRect();
    shown.style.left = Math.max(0, window.scrollX + place.left) + 'px';
    shown.style.top = (window.scrollY + place.bottom + 4) + 'px';
    document.body.appendChild(shown);
  }
  function quote(e) { return e.target.closest ? e.target.closest('a.quote') : null; }
  document.addEventListener('mouseover', function (e) { var a = quote(e); if (a) show(a); });
  document.addEventListener('mouseout', function (e) {
    var a = quote(e);
    if (a && !a.contains(e.relatedTarget)) hide();
  });
  document.addEventListener('focusin', function (e) { var a = quote(e); if (a) show(a); else hide(); });
  document.addEventListener('focusout', function (e) { if (quote(e)) hide(); });
  document.addEventListener('keydown', function (e) { if (e.key === 'Escape') hide(); });
})();
)";
}

}  // namespace kelvra::archive_page
