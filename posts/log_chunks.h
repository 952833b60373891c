#pragma once
// A thread log as the texts an index takes: the thread's title (the search filter's title
// property, the desktops' title), then one text per post. Portable standard C++ over UTF-16 text.
#include <functional>
#include <vector>

#include "text.h"
#include "thread_log.h"
#include "thread_posts.h"

namespace kelvra {

enum class log_chunk_kind {
  title,  // the thread's title, the value of the title property
  post,   // the plain text of one post, for the full-text index
};

struct log_chunk {
  log_chunk_kind kind;
  utf16_text text;
};

// The plain text of a post as the index sees it: the plain texts (fragment_text) of its name
// and mail, its date and ID (post_date_text), its message, and its title field unless it is
// the log's first post (whose title field is the thread's title), the empty ones left out,
// joined by LF.
utf16_text post_text(const post& p);

// The chunks of an accepted log (refusal none): the title (display_title of
// thread_title_field: a したらば log's sixth field of its first line) first unless it is
// empty, then the text of each post of its content in order, a post without text left out.
// Throws std::bad_alloc only.
std::vector<log_chunk> log_chunks(const thread_log& log);

// The same chunks handed to take one at a time, in order, as they are made, so that a reader
// which joins them holds one post's text at a time, not all of them twice. Throws
// std::bad_alloc, and what take throws.
void for_each_log_chunk(const thread_log& log, const std::function<void(log_chunk&&)>& take);
// The same for a log whose text is held elsewhere: layout as lay_out_text found it in text.
void for_each_log_chunk(const log_layout& layout, utf16_view text,
                        const std::function<void(log_chunk&&)>& take);

}  // namespace kelvra
