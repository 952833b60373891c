// read_thread_log on arbitrary bytes: content and title lie inside the text, the content holds
// no U+0000 and ends at the first one, and an accepted log's title ends before the first LF.
#include <cstdint>
#include <cstdlib>

#include "thread_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kelvra::thread_log log =
      kelvra::read_thread_log(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::u16string_view text(log.text);
  if (log.content_length > text.size()) std::abort();
  if (log.content().find(u'\0') != std::u16string_view::npos) std::abort();
  if (log.content_length < text.size() && text[log.content_length] != u'\0') std::abort();
  if (log.refusal == kelvra::thread_log_refusal::none) {
    if (log.title_offset + log.title_length > text.size()) std::abort();
    const std::size_t first_lf = text.find(u'\n');
    if (first_lf == std::u16string_view::npos || log.title_offset + log.title_length > first_lf) std::abort();
    if (log.title_offset < 2 || text.substr(log.title_offset - 2, 2) != u"<>") std::abort();
  }
  return 0;
}
