// read_thread_log on arbitrary bytes, short and well past the detector's 8192-byte sample.
// An input whose first byte is 0xF0-0xFF stands for a long log: the bytes after it repeated to
// 8 KiB + (1 + the first byte's low four bits) x 4 KiB, 12 to 72 KiB; every other input is the
// log itself.
//
// The kind depends only on the sample; the content is the text up to its first U+0000; a refusal names the check that failed; an
// accepted log's title lies in the first line, after its last "<>", and ends at a U+0000 or at
// the line's end.
#include <cstdint>
#include <string>

#include "detect_encoding.h"
#include "fuzz_check.h"
#include "thread_log.h"

namespace {

using kelvra::byte_text;
using kelvra::byte_view;
using kelvra::encoding_kind;
using kelvra::thread_log_refusal;
using kelvra::utf16_view;
using kelvra::fuzzing::require;

constexpr std::size_t long_log_step = 4 * 1024;

void check(byte_view bytes) {
  const kelvra::thread_log log = kelvra::read_thread_log(bytes);

  const byte_text sample(bytes.substr(0, kelvra::default_sample_limit));
  require(log.kind == kelvra::detect_encoding(sample, kelvra::default_sample_limit),
          "the kind depends on the first 8192 bytes only");

  const utf16_view text(log.text);
  if (log.kind != encoding_kind::shift_jis && log.kind != encoding_kind::euc_jp) {
    require(log.refusal == thread_log_refusal::not_japanese,
            "other kinds are refused as not Japanese");
    require(text.empty() && log.content().empty() && log.title().empty(),
            "a refused kind is not decoded");
    return;
  }
  require(log.content_length <= text.size(), "the content lies in the text");
  require(log.content().find(u'\0') == utf16_view::npos, "the content holds no U+0000");
  require(log.content_length == text.size() || text[log.content_length] == u'\0',
          "the content ends at the first U+0000");

  const std::size_t line_end = text.find(u'\n');
  switch (log.refusal) {
    case thread_log_refusal::not_japanese:
      require(false, "a Japanese kind is not refused as not Japanese");
      break;
    case thread_log_refusal::no_line_feed:
      require(line_end == utf16_view::npos, "refused for no LF only when there is none");
      break;
    case thread_log_refusal::no_title_separator:
      require(
          line_end != utf16_view::npos && text.substr(0, line_end).find(u"<>") == utf16_view::npos,
          "refused for no <> only when the first line holds none");
      break;
    case thread_log_refusal::none: {
      require(line_end != utf16_view::npos, "an accepted log has a first line");
      const utf16_view first_line = text.substr(0, line_end);
      require(log.title_offset >= 2 && log.title_offset <= first_line.size() &&
                  log.title_length <= first_line.size() - log.title_offset,
              "the title lies in the first line");
      require(first_line.substr(log.title_offset - 2, 2) == u"<>", "the title follows a <>");
      require(first_line.substr(log.title_offset).find(u"<>") == utf16_view::npos,
              "the title follows the last <>");
      require(log.title().find(u'\0') == utf16_view::npos, "the title holds no U+0000");
      const std::size_t title_end = log.title_offset + log.title_length;
      require(title_end == first_line.size() || first_line[title_end] == u'\0',
              "the title ends at a U+0000 or at the line's end");
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const byte_view input(reinterpret_cast<const char*>(data), size);
  if (size < 2 || data[0] < 0xF0) {
    check(input);
    return 0;
  }
  const byte_view unit = input.substr(1);
  const std::size_t length = kelvra::default_sample_limit + (1 + (data[0] & 0x0F)) * long_log_step;
  byte_text long_log;
  long_log.reserve(length + unit.size());
  while (long_log.size() < length) long_log += unit;
  check(long_log);
  return 0;
}
