#include "log_chunks.h"

#include <utility>

#include "fragment_text.h"
#include "post_date.h"
#include "thread_title.h"

namespace kelvra {

utf16_text post_text(const post& p) {
  const utf16_view no_title;
  const utf16_view title = p.first ? no_title : p.title;
  // The plain texts are never longer than their fields, so one text of this room holds the
  // post: the fields, " ID:" and the LFs between them.
  utf16_text text;
  text.reserve(p.name.size() + p.mail.size() + post_date_text_bound(p) + p.message.size() +
               title.size() + 4);
  // Each part is appended after an LF, which is taken back when the part is empty.
  const auto add_part = [&text](const auto& append_part) {
    const std::size_t before = text.size();
    if (before != 0) text += u'\n';
    const std::size_t start = text.size();
    append_part();
    if (text.size() == start) text.resize(before);
  };
  add_part([&] { append_fragment_text(p.name, text); });
  add_part([&] { append_fragment_text(p.mail, text); });
  add_part([&] { append_post_date_text(p, text); });
  add_part([&] { append_fragment_text(p.message, text); });
  add_part([&] { append_fragment_text(title, text); });
  return text;
}

void for_each_log_chunk(const thread_log& log, const std::function<void(log_chunk&&)>& take) {
  for_each_log_chunk(log, log.text, take);
}

void for_each_log_chunk(const log_layout& layout, utf16_view text,
                        const std::function<void(log_chunk&&)>& take) {
  const utf16_view content = layout.content(text);
  utf16_text title = display_title(thread_title_field(content, layout.title(text)));
  if (!title.empty()) take({log_chunk_kind::title, std::move(title)});
  post_reader posts(content);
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
