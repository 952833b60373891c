// read_thread_log: encoding, content and title of 2ch thread logs in Shift_JIS and EUC-JP, and
// the checks that refuse a file.
#include "thread_log.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "log_template.h"

namespace kelvra {
namespace {

using testing_support::bytes_of;
using testing_support::text_of;

using namespace std::string_view_literals;

// One row for both encodings: log goes through bytes_of to become the input, while content and
// title go through text_of to become the expected UTF-16. The sv literals matter, since a view
// made from a plain literal would end at its first NUL.
struct log_case {
  const char* what;
  std::string_view log;
  thread_log_refusal refusal;
  // Ends before the first NUL in the log, and is expected for refused rows too: a log without LF
  // still yields its content.
  std::string_view content;
  // What follows the last <> of the first line, up to the LF or a NUL after that <>. It need not
  // lie within content: "@<>####\0#<>%\n#\n" gives content "@<>####" but title "%". Empty for the
  // refused rows.
  std::string_view title;
};

// A NUL inside the detector's first 256 bytes would make the text look like UTF-16, so the
// logs with a NUL put it behind four bodies.
const log_case log_cases[] = {
    {"five fields, LF", "@<>sage<>2007/03/15<>#<>%\n#\n"sv, thread_log_refusal::none,
     "@<>sage<>2007/03/15<>#<>%\n#\n"sv, "%"sv},
    {"CR LF line ends keep the CR in the title", "@<>sage<>2007/03/15<>#<>%\r\n#\r\n"sv,
     thread_log_refusal::none, "@<>sage<>2007/03/15<>#<>%\r\n#\r\n"sv, "%\r"sv},
    {"three fields, whatever the first two hold", "@<>#<>%\n#\n"sv, thread_log_refusal::none,
     "@<>#<>%\n#\n"sv, "%"sv},
    {"first line ending in <> has an empty title", "@<>#<>\n#\n"sv, thread_log_refusal::none,
     "@<>#<>\n#\n"sv, ""sv},
    {"the last <> of the first line counts", "@<>#<><>%<\n#\n"sv, thread_log_refusal::none,
     "@<>#<><>%<\n#\n"sv, "%<"sv},
    {"<> only after the first LF", "@ #\n@<>#<>%\n"sv, thread_log_refusal::no_title_separator,
     "@ #\n@<>#<>%\n"sv, ""sv},
    {"one line without LF", "@<>#<>%"sv, thread_log_refusal::no_line_feed, "@<>#<>%"sv, ""sv},
    {"a NUL after the first line cuts the content only", "@<>####<>%\n#\0#\n"sv,
     thread_log_refusal::none, "@<>####<>%\n#"sv, "%"sv},
    {"a NUL before the last <> does not hide it", "@<>####\0#<>%\n#\n"sv, thread_log_refusal::none,
     "@<>####"sv, "%"sv},
    {"a NUL in the title cuts the title", "@<>####<>%\0%\n#\n"sv, thread_log_refusal::none,
     "@<>####<>%"sv, "%"sv},
    {"a NUL before the LF does not hide it", "@<>####\0<>%\n"sv, thread_log_refusal::none,
     "@<>####"sv, "%"sv},
    {"a NUL does not end the search for the LF", "@<>####<>%\0"sv, thread_log_refusal::no_line_feed,
     "@<>####<>%"sv, ""sv},
};

class thread_log_cases : public testing::TestWithParam<encoding_kind> {};

TEST_P(thread_log_cases, give_content_title_or_refusal) {
  for (const log_case& c : log_cases) {
    SCOPED_TRACE(c.what);
    const thread_log log = read_thread_log(bytes_of(c.log, GetParam()));
    // The detected encoding is reported even when the row is refused for its missing LF or <>.
    EXPECT_EQ(log.kind, GetParam());
    EXPECT_EQ(log.refusal, c.refusal);
    // text keeps the whole decoded log, NULs and what follows them included; only content() and
    // title() stop at a NUL.
    EXPECT_EQ(log.text, text_of(c.log));
    EXPECT_EQ(log.content(), text_of(c.content));
    EXPECT_EQ(log.title(), text_of(c.title));
  }
}

// The lambda's result becomes part of each test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(encodings, thread_log_cases,
                         testing::Values(encoding_kind::shift_jis, encoding_kind::euc_jp),
                         [](const auto& info) { return std::string(name_of(info.param)); });

// The ASCII and UTF-8 rows have both <> and a LF, so only their encoding can get them refused.
TEST(thread_log, refuses_text_in_other_encodings_without_decoding_it) {
  const struct {
    const char* what;
    // Bytes with NULs need an explicit length: without the 8, the UTF-16LE row would end after
    // three bytes, at its first NUL.
    byte_text bytes;
    encoding_kind kind;
  } cases[] = {
      {"empty file", "", encoding_kind::none},
      {"ASCII", "name<>mail<>date<>body<>title\nbody\n", encoding_kind::ascii},
      // 名無しさん<>今日はいい天気<>日本語\n in UTF-8
      {"UTF-8",
       "\xE5\x90\x8D\xE7\x84\xA1\xE3\x81\x97\xE3\x81\x95\xE3\x82\x93<>"
       "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAF\xE3\x81\x84\xE3\x81\x84\xE5\xA4\xA9\xE6\xB0\x97<>"
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n",
       encoding_kind::utf_8},
      {"UTF-16LE with its mark", byte_text("\xFF\xFE<\0>\0\n\0", 8), encoding_kind::utf_16le},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const thread_log log = read_thread_log(c.bytes);
    EXPECT_EQ(log.kind, c.kind);
    EXPECT_EQ(log.refusal, thread_log_refusal::not_japanese);
    // Empty text sets this refusal apart from a missing LF or <>, where the decoded text is kept.
    EXPECT_TRUE(log.text.empty());
    EXPECT_TRUE(log.content().empty());
    EXPECT_TRUE(log.title().empty());
  }
}

// The result owns its text: moving it (small texts live inside the string object) must not
// leave content or title pointing at the old place.
TEST(thread_log, stays_valid_when_moved) {
  thread_log moved = read_thread_log(bytes_of("@<>#<>%\n", encoding_kind::shift_jis));
  const thread_log log = std::move(moved);
  EXPECT_EQ(log.content(), text_of("@<>#<>%\n"));
  EXPECT_EQ(log.title(), text_of("%"));
}

}  // namespace
}  // namespace kelvra
