#include "log_chunks.h"

#include <utility>

#include "fragment_text.h"
#include "post_date.h"
#include "thread_title.h"

namespace kelvra {

utf16_text post_text(const post& p) {
  const utf16_text plains[] = {fragment_text(p.name), fragment_text(p.mail), post_date_text(p),
                               fragment_text(p.message),
                               p.first ? utf16_text() : fragment_text(p.title)};
  utf16_text text;
  for (const utf16_text& plain : plains) {
    if (plain.empty()) continue;
    if (!text.empty()) text += u'\n';
    text += plain;
  }
  return text;
}

void for_each_log_chunk(const thread_log& log, const std::function<void(log_chunk&&)>& take) {
  utf16_text title = display_title(thread_title_field(log.content(), log.title()));
  if (!title.empty()) take({log_chunk_kind::title, std::move(title)});
  post_reader posts(log.content());
  for (post p; posts.next(p);) {
    utf16_text text = post_text(p);
    if (!text.empty()) take({log_chunk_kind::post, std::move(text)});
  }
}

std::vector<log_chunk> log_chunks(const thread_log& log) {
  std::vector<log_chunk> chunks;
  for_each_log_chunk(log, [&](log_chunk&& chunk) { chunks.push_back(std::move(chunk)); });
  return chunks;
}

}  // namespace kelvra
