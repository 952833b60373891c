#pragma once
// The archive's pages as HTML: the search form and its results, a thread, the boards and a
// board's threads, the days, posts of a day or of an ID, and a page that says why a request
// was refused. Every text goes through append_html; the pages work without script, which only
// adds the quote pop-ups.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "archive.h"
#include "page_labels.h"

namespace kelvra::archive_page {

// The search form with query q, and, when results is given, a page of them (page from 1).
std::string search_page(const page_labels& l, std::string_view q,
                        const archive::found_page* results, std::size_t page);

std::string thread_page(const page_labels& l, const archive::thread_summary& thread,
                        const std::vector<archive::archived_post>& posts,
                        const std::vector<archive::post_quote_link>& quotes);

std::string boards_page(const page_labels& l, const std::vector<archive::board_summary>& boards);

std::string board_page(const page_labels& l, std::string_view board,
                       const archive::thread_page& threads, std::size_t page);

std::string days_page(const page_labels& l, const std::vector<archive::day_summary>& days);

// Posts under a heading (a day's, an ID's); more_address is this page's address without its
// page number, to which "&page=N" is added.
std::string posts_page(const page_labels& l, std::string_view heading,
                       const archive::found_page& posts, std::size_t page,
                       std::string_view more_address);

// title is l.bad_request, l.not_found or l.failed; reason says why.
std::string message_page(const page_labels& l, const char* title, std::string_view reason,
                         std::string_view q);

}  // namespace kelvra::archive_page
