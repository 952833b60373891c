// Posts: 2ch's HTML fragments as plain text, a thread log split into posts, the thread's title.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "fragment_text.h"
#include "thread_posts.h"
#include "thread_title.h"

namespace kelvra {
namespace {

using namespace std::string_view_literals;

// Shared by the fragment and the title tables. The views point into string literals, which outlive
// the tests, and the sv suffix takes the length from the literal itself.
struct text_case {
  const char* what;
  utf16_view in;
  utf16_view out;
};

// Several rows sit on a boundary. 1114112 is 0x110000, one past the last code point U+10FFFF;
// 0xD800 is a lone surrogate; the twenty nines do not fit in 64 bits, so a parser that let the
// number wrap could hit a valid character by chance. 128512 is 0x1F600, which takes two UTF-16
// units. Decoding is a single pass: &amp;lt; gives &lt; and stops there.
const text_case fragment_cases[] = {
    {"plain text stays", u" 今日は<>いい天気 "sv, u" 今日は<>いい天気 "sv},
    {"<br> in its spellings is a line break", u"a <br> b<BR>c<br/>d<br />e<br clear=all>f"sv,
     u"a \n b\nc\nd\ne\nf"sv},
    {"tags whose names only start with br are dropped", u"a<bro>b<brx/>c"sv, u"abc"sv},
    {"other tags are dropped, attributes and all", u"<b>太字</b> <a href=\"../test/read.cgi/x/1/2\" target=\"_blank\">&gt;&gt;2</a>"sv,
     u"太字 >>2"sv},
    {"a quoted > does not close a tag", u"<a title=\"a>b\" x='>'>c</a>"sv, u"c"sv},
    {"a < that starts no tag is text", u"1 < 2, <3, <"sv, u"1 < 2, <3, <"sv},
    {"a tag that never closes is text", u"a <b c"sv, u"a <b c"sv},
    {"a tag that does not close before the next < is text", u"<a <b>c <a title=\"x<y\">z"sv,
     u"<a c <a title=\"x<y\">z"sv},
    {"the four named references", u"&lt;script&gt; &quot;x&quot; &amp;amp;"sv, u"<script> \"x\" &amp;"sv},
    {"decimal and hexadecimal references", u"&#9829;&#x41;&#X3042;&#128512;"sv, u"\u2665A\u3042\U0001F600"sv},
    {"references that name no character", u"&#0;&#xD800;&#1114112;&#99999999999999999999;"sv,
     u"\uFFFD\uFFFD\uFFFD\uFFFD"sv},
    {"unfinished and unknown references are text", u"&#65 &#; &#x; &hearts; &amp &"sv,
     u"&#65 &#; &#x; &hearts; &amp &"sv},
    {"a decoded reference is not read again", u"&amp;lt;b&amp;gt;"sv, u"&lt;b&gt;"sv},
};

TEST(fragment_text, gives_the_text_a_fragment_shows) {
  for (const text_case& c : fragment_cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fragment_text(c.in), c.out);
  }
}

// U+3000, the ideographic space, is trimmed at the ends like a blank or a tab but stays between
// words.
const text_case title_cases[] = {
    {"the field's text", u"文字コードについて語るスレ"sv, u"文字コードについて語るスレ"sv},
    {"the CR of a CR LF log and surrounding space go", u" \t\u3000スレ\u3000タイトル \r"sv, u"スレ\u3000タイトル"sv},
    {"markup goes, references are decoded", u" <b>&quot;速報&quot;</b> &amp; 雑談 "sv, u"\"速報\" & 雑談"sv},
    {"white space only", u" \r"sv, u""sv},
};

// Texts that made the tag scan run to the end of the fragment from every "<", or the
// reference scan from every "&": a mebibyte of units each, which took minutes when a scan
// cost more than the units it passed. CTest's timeout of this program catches a return of it.
TEST(fragment_text, takes_time_linear_in_hostile_fragments) {
  struct hostile {
    const char* what;
    utf16_view unit;
    utf16_view shown;  // what the fragment shows of the unit, repeated
  };
  // In every row but the last nothing closes or decodes, so the whole text must come back
  // unchanged after the scan has given up on each start.
  const hostile cases[] = {
      {"tags that never close", u"<a", u"<a"},
      {"quotes that hop over each other's tags", u"<a\"<a'", u"<a\"<a'"},
      {"unclosed quoted values", u"<a href=\"", u"<a href=\""},
      {"ampersands", u"&", u"&"},
      {"numeric references without an end", u"&#12", u"&#12"},
      {"line breaks", u"<br>", u"\n"},
  };
  constexpr std::size_t units = 1 << 20;
  for (const hostile& c : cases) {
    SCOPED_TRACE(c.what);
    utf16_text fragment, shown;
    // The length of the input decides when to stop, because the shown text can be shorter: 262144
    // copies of <br> fill the mebibyte and show as 262144 line breaks. Whole units are appended,
    // so a 9-unit text ends slightly above the limit, at 1048581.
    while (fragment.size() < units) {
      fragment += c.unit;
      shown += c.shown;
    }
    EXPECT_EQ(fragment_text(fragment), shown);
  }
}

TEST(display_title, is_the_plain_title_without_surrounding_white_space) {
  for (const text_case& c : title_cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(display_title(c.in), c.out);
  }
}

// The expected posts are written in the order number, name, mail, date, message, title.
struct posts_case {
  const char* what;
  utf16_view log;
  std::vector<post> posts;
};

const posts_case posts_cases[] = {
    {"five fields, then four",
     u"名<>sage<>2007/03/15 ID:a<> 本文 <>題\n名2<><>2007/03/16 ID:b<> 二 <>\n"sv,
     {{1, u"名", u"sage", u"2007/03/15 ID:a", u" 本文 ", u"題"}, {2, u"名2", u"", u"2007/03/16 ID:b", u" 二 ", u""}}},
    {"CR LF line ends, no final line end",
     u"a<>b<>c<>d<>t\r\ne<>f<>g<>h<>\r\ni<>j<>k<>l"sv,
     {{1, u"a", u"b", u"c", u"d", u"t"}, {2, u"e", u"f", u"g", u"h", u""}, {3, u"i", u"j", u"k", u"l", u""}}},
    {"empty lines are no posts but keep their numbers", u"\na<>b<>c<>d<>\r\n\n\ne<>f<>g<>h<>\n\n"sv,
     {{2, u"a", u"b", u"c", u"d", u""}, {5, u"e", u"f", u"g", u"h", u""}}},
    {"short lines fill the fields in order", u"only text\nn<>m\n"sv,
     {{1, u"only text", u"", u"", u"", u""}, {2, u"n", u"m", u"", u"", u""}}},
    {"more than five fields: the middle ones stay in the message", u"a<>b<>c<>d1<>d2<>t\n"sv,
     {{1, u"a", u"b", u"c", u"d1<>d2", u"t"}}},
    {"no text, no posts", u""sv, {}},
};

TEST(post_reader, gives_every_line_as_a_post) {
  for (const posts_case& c : posts_cases) {
    SCOPED_TRACE(c.what);
    post_reader reader(c.log);
    std::vector<post> got;
    // One post object serves the whole loop, so next must overwrite every field: in the first case
    // the second line has no title, and 題 from the first would show up if it were left in place.
    for (post p; reader.next(p);) got.push_back(p);
    // Stops here on a different count, since the loop below indexes both vectors with the same k.
    ASSERT_EQ(got.size(), c.posts.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(got[k].number, c.posts[k].number);
      EXPECT_EQ(got[k].name, c.posts[k].name);
      EXPECT_EQ(got[k].mail, c.posts[k].mail);
      EXPECT_EQ(got[k].date, c.posts[k].date);
      EXPECT_EQ(got[k].message, c.posts[k].message);
      EXPECT_EQ(got[k].title, c.posts[k].title);
    }
    // A reader at its end keeps answering false and does not touch the number of the post it is
    // given. 7 is higher than any number in the table, so it cannot come from a line of the log.
    post unchanged;
    unchanged.number = 7;
    EXPECT_FALSE(reader.next(unchanged));
    EXPECT_EQ(unchanged.number, 7u);
  }
}

}  // namespace
}  // namespace kelvra
