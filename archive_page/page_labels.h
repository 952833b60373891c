#pragma once
// The archive page's words, in Japanese and in English: one table, the language chosen by what
// the browser prefers.
#include <string_view>

namespace kelvra::archive_page {

enum class page_language { ja, en };

enum class label {
  archive,  // the site's name
  search,   // the button
  query,    // the text field's label
  results,  // "results for"
  no_results,
  previous_page,
  next_page,
  page,  // "page N"
  boards,
  days,
  threads,
  posts,
  replies,          // the posts that quote a post
  same_id,          // this ID's posts in the thread
  same_id_archive,  // this ID's posts across the archive
  board,
  thread_key,
  back_to_search,
  all_boards,
  bad_request,
  not_found,
  failed,
  query_too_long,
  not_utf8,
  control_character,
  bad_page_number,
  bad_post_number,
  bad_thread,
  bad_day,
  unknown_thread,
  unknown_board,
  unknown_post,
  bad_query,
  search_help,
  count_  // the number of labels
};

// The label's text in the language (UTF-8, plain text: it is escaped like any other).
std::string_view text_of(label l, page_language language) noexcept;

// The language the browser prefers among those the page has, from its Accept-Language header
// (the highest weight, the first of equal ones); Japanese when it names neither.
page_language preferred_language(std::string_view accept_language) noexcept;

// "ja" or "en", for the page's lang attribute.
std::string_view language_tag(page_language language) noexcept;

}  // namespace kelvra::archive_page
