/*
 * Turns a thread log into the pieces a search index takes: the title first, then each post's
 * fields as plain text, with empty pieces dropped.
 */
#include "log_chunks.h"

#include <utility>

#include "fragment_text.h"
#include "thread_title.h"

namespace kelvra {

utf16_text post_text(const post& p) {
  // Post 1's title field is left out, since log_chunks gives the log's title a chunk of its own.
  const utf16_view fields[] = {p.name, p.mail, p.date, p.message, p.number != 1 ? p.title : utf16_view()};
  utf16_text text;
  for (const utf16_view field : fields) {
    const utf16_text plain = fragment_text(field);
    if (plain.empty()) continue;
    // Newlines go only between non-empty fields: "A", "", "B" gives "A\nB".
    if (!text.empty()) text += u'\n';
    text += plain;
  }
  return text;
}

std::vector<log_chunk> log_chunks(const thread_log& log) {
  std::vector<log_chunk> chunks;
  utf16_text title = display_title(log.title());
  if (!title.empty()) chunks.push_back({log_chunk_kind::title, std::move(title)});
  post_reader posts(log.content());
  for (post p; posts.next(p);) {
    utf16_text text = post_text(p);
    if (!text.empty()) chunks.push_back({log_chunk_kind::post, std::move(text)});
  }
  return chunks;
}

}  // namespace kelvra
