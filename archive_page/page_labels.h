#pragma once
// The page's words in Japanese and in English, chosen by the browser's preferred language.
#include <string_view>

namespace kelvra::archive_page {

struct page_labels {
  const char* language;  // the page's lang attribute
  const char* archive;
  const char* search;
  const char* query;
  const char* boards;
  const char* days;
  const char* threads;
  const char* posts;
  const char* next;
  const char* previous;
  const char* no_results;
  const char* same_id_here;   // "this ID's posts in the thread"
  const char* id_everywhere;  // "this ID's posts across the archive"
  const char* quoted_by;
  const char* bad_request;
  const char* not_found;
  const char* failed;
  const char* help;  // the search language in one line
};

// The labels for an Accept-Language header: Japanese when it prefers ja to en, else English.
const page_labels& labels_for(std::string_view accept_language);

}  // namespace kelvra::archive_page
