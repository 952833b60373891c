// What the search filter hands out for a thread log: the title, then the plain text of each post.
#include "log_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "index_record.h"
#include "log_template.h"

namespace kelvra {
namespace {

using testing_support::bytes_of;
using testing_support::text_of;

using namespace std::string_view_literals;

// A chunk as a template: kind and the text that text_of gives.
struct expected_chunk {
  log_chunk_kind kind;
  std::string_view text;
};

struct chunks_case {
  const char* what;
  std::string_view log;  // a template of log_template.h
  std::vector<expected_chunk> chunks;
};

constexpr auto title = log_chunk_kind::title;
constexpr auto post = log_chunk_kind::post;

const chunks_case chunks_cases[] = {
    {"title, then each post's fields as plain text, one per line",
     "@<>sage<>2007/03/15 ID:x<> # <br> # <>%\n@<><>2007/03/16<>&gt;&gt;1 <b>#</b> &amp; &quot;<>\n"sv,
     {{title, "%"},
      {post, "@\nsage\n2007/03/15 ID:x\n # \n # "},
      {post, "@\n2007/03/16\n>>1 # & \""}}},
    {"CR LF line ends: no CR in the title or in a post",
     "@<>sage<>2007/03/15<>#<>%\r\n@<><>2007/03/16<>#<>\r\n"sv,
     {{title, "%"}, {post, "@\nsage\n2007/03/15\n#"}, {post, "@\n2007/03/16\n#"}}},
    {"an empty or blank title gives no title chunk",
     "@<><>2007/03/15<>#<> \n"sv,
     {{post, "@\n2007/03/15\n#"}}},
    {"the title is plain text",
     "@<><>2007/03/15<>#<> <b>%</b> &amp; % \n"sv,
     {{title, "% & %"}, {post, "@\n2007/03/15\n#"}}},
    {"empty lines and posts without text give no chunk",
     "@<><>1<>#<>%\n\n<><><><>\n@<><>3<>#<>\n"sv,
     {{title, "%"}, {post, "@\n1\n#"}, {post, "@\n3\n#"}}},
    {"a title field on a later line is part of that post",
     "@<><>1<>#<>%\n@<><>2<>#<>% 2\n"sv,
     {{title, "%"}, {post, "@\n1\n#"}, {post, "@\n2\n#\n% 2"}}},
    {"a line of three fields", "@<>#<>%\n"sv, {{title, "%"}, {post, "@\n#\n%"}}},
    {"したらば: the title is the first line's sixth field, the ID follows the date",
     "1<>@<><>2010/05/05<>#<>%<>abcd1234\n3<>@<>sage<>2010/05/06<>#<><>efgh\nbroken\n"sv,
     {{title, "%"},
      {post, "@\n2010/05/05 ID:abcd1234\n#"},
      {post, "@\nsage\n2010/05/06 ID:efgh\n#"},
      {post, "broken"}}},
    {"a field whose plain text is empty takes no line, wherever it stands",
     "@<><b></b><>1<>#<>%\n<b></b><>&lt;<>2<><br><>\n@<><>3<><i></i><>\n"sv,
     {{title, "%"}, {post, "@\n1\n#"}, {post, "<\n2\n\n"}, {post, "@\n3"}}},
    {"したらば: an ID without a date is the date's line",
     "1<>@<><>2010/05/05<>#<>%<>abcd1234\n3<>@<><><>#<><>efgh\n"sv,
     {{title, "%"}, {post, "@\n2010/05/05 ID:abcd1234\n#"}, {post, "@\n ID:efgh\n#"}}},
    {"the posts end where the content does, at its first NUL",
     "@<><>1<>####<>%\n@<><>2<>#\0#<>\n@<><>3<>#<>\n"sv,
     {{title, "%"}, {post, "@\n1\n####"}, {post, "@\n2\n#"}}},
};

TEST(log_chunks, are_the_title_and_the_text_of_each_post) {
  for (const encoding_kind kind : {encoding_kind::shift_jis, encoding_kind::euc_jp}) {
    for (const chunks_case& c : chunks_cases) {
      SCOPED_TRACE(c.what);
      const thread_log log = read_thread_log(bytes_of(c.log, kind));
      ASSERT_EQ(log.refusal, thread_log_refusal::none);
      const std::vector<log_chunk> chunks = log_chunks(log);
      ASSERT_EQ(chunks.size(), c.chunks.size());
      for (std::size_t k = 0; k < chunks.size(); ++k) {
        EXPECT_EQ(chunks[k].kind, c.chunks[k].kind) << "chunk " << k;
        EXPECT_EQ(chunks[k].text, text_of(c.chunks[k].text)) << "chunk " << k;
      }
    }
  }
}

// A log of the largest size whose one message never closes a tag it starts: every "<" made
// the tag scan run to the end of the message, minutes of Init for the filter. CTest's timeout
// of this program catches a return of it.
TEST(log_chunks, take_time_linear_in_a_message_of_unclosed_tags) {
  std::string message = "#";
  while (message.size() < max_dat_file_size - 128) message += "<a";
  const thread_log read =
      read_thread_log(bytes_of("@<><>1<>" + message + "<>%\n", encoding_kind::shift_jis));
  ASSERT_EQ(read.refusal, thread_log_refusal::none);
  const std::vector<log_chunk> chunks = log_chunks(read);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[1].text, text_of("@\n1\n" + message));
}

}  // namespace
}  // namespace kelvra
