#pragma once
// The pages of the archive's local site as HTML, from what a request asked for (its texts as
// they came, checked here) and the archive: the search form, results a page at a time, a
// thread with its quotes, replies and posters' IDs, a post of a thread, the boards and the
// days. Nothing here knows of HTTP: the server (archive_server.h) calls one function per
// address. Every text of the archive or of the request is written through append_html; no
// request names a file, threads are the archive's numbers.
#include <cstddef>
#include <string>
#include <string_view>

#include "archive.h"
#include "page_labels.h"

namespace kelvra::archive_page {

// Posts or threads on one page of results.
inline constexpr std::size_t results_per_page = 20;
// The last page a request may ask for: results_per_page * max_page posts are reachable.
inline constexpr std::size_t max_page = 500;
// The longest query the page takes, in characters.
inline constexpr std::size_t max_query_length = 1000;

struct page_answer {
  int status = 200;  // 200, or 400 / 404 with a page that says why, 500 when the archive failed
  std::string html;
};

// A request's value; none when the request does not carry it.
using request_value = const std::string*;

// "/": the search form, the boards and a way to the days.
page_answer home_page(archive::database& db, page_language language);
// "/search?q=QUERY&page=N": the posts the query finds, newest first, a page at a time.
page_answer search_page(archive::database& db, request_value query, request_value page,
                        page_language language);
// "/thread/T": every post of thread T; "/thread/T/N": its post N alone.
page_answer thread_page(archive::database& db, std::string_view thread, page_language language);
page_answer post_page(archive::database& db, std::string_view thread, std::string_view post,
                      page_language language);
// "/board?b=BOARD&page=N": the board's threads, newest first.
page_answer board_page(archive::database& db, request_value board, request_value page,
                       page_language language);
// "/days?b=BOARD": the days that have posts, of the board or, without one, of the archive;
// "/day?d=YYYY-MM-DD&page=N": the posts of one day.
page_answer days_page(archive::database& db, request_value board, page_language language);
page_answer day_page(archive::database& db, request_value day, request_value page,
                     page_language language);
// A page for an address the site does not have, or a request it cannot take (status 4xx).
page_answer error_page(int status, page_language language);
// The page of an archive that failed while it answered (status 500), with the reason.
page_answer failed_page(std::string_view reason, page_language language);

// The site's stylesheet (kelvra html's, and the site's own rules) and its one script, which
// shows a quoted post beside its quote on hover or focus; the pages work without it.
const std::string& page_stylesheet();
std::string_view page_script() noexcept;

}  // namespace kelvra::archive_page
