// Posts: 2ch's HTML fragments as plain text, a thread log's posts in both layouts, the thread's
// title, a post's date and the quotes in a message.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "fragment_text.h"
#include "post_date.h"
#include "post_quotes.h"
#include "thread_posts.h"
#include "thread_title.h"

namespace kelvra {
namespace {

using namespace std::string_view_literals;

// The tests are tables of inputs and expected results, run through the functions that turn a log's
// raw text into what a reader sees. Fragments and titles are compared as whole strings, and long
// repeated fragments guard the running time. Posts are read one by one with post_reader until it
// reports the end, and quotes are checked by rebuilding the text with brackets around each one
// found. The loops name the current case with SCOPED_TRACE, so a failure points to its table row.
struct text_case {
  const char* what;
  utf16_view in;
  utf16_view out;
};

// The edge cases fix which side wins. A ">" inside quotes does not end a tag, but a "<" does even
// there, so the earlier "<a" stays as text. A complete numeric reference to zero, a surrogate or a
// value above U+10FFFF (1114112 is 0x110000) gives one U+FFFD, however many digits it has; one
// without its semicolon stays as written. Decoding is a single pass: "&amp;lt;" ends as "&lt;",
// not "<".
const text_case fragment_cases[] = {
    {"plain text stays", u" 今日は<>いい天気 "sv, u" 今日は<>いい天気 "sv},
    {"<br> in its spellings is a line break", u"a <br> b<BR>c<br/>d<br />e<br clear=all>f"sv,
     u"a \n b\nc\nd\ne\nf"sv},
    {"tags whose names only start with br are dropped", u"a<bro>b<brx/>c"sv, u"abc"sv},
    {"other tags are dropped, attributes and all",
     u"<b>太字</b> <a href=\"../test/read.cgi/x/1/2\" target=\"_blank\">&gt;&gt;2</a>"sv,
     u"太字 >>2"sv},
    {"a quoted > does not close a tag", u"<a title=\"a>b\" x='>'>c</a>"sv, u"c"sv},
    {"a < that starts no tag is text", u"1 < 2, <3, <"sv, u"1 < 2, <3, <"sv},
    {"a tag that never closes is text", u"a <b c"sv, u"a <b c"sv},
    {"a tag that does not close before the next < is text", u"<a <b>c <a title=\"x<y\">z"sv,
     u"<a c <a title=\"x<y\">z"sv},
    {"the four named references", u"&lt;script&gt; &quot;x&quot; &amp;amp;"sv,
     u"<script> \"x\" &amp;"sv},
    {"decimal and hexadecimal references", u"&#9829;&#x41;&#X3042;&#128512;"sv,
     u"\u2665A\u3042\U0001F600"sv},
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

// Trimming takes the ideographic space U+3000 as well as space, tab and CR, but only at the ends:
// the U+3000 between the two words stays. A title of nothing but white space comes out empty.
const text_case title_cases[] = {
    {"the field's text", u"文字コードについて語るスレ"sv, u"文字コードについて語るスレ"sv},
    {"the CR of a CR LF log and surrounding space go", u" \t\u3000スレ\u3000タイトル \r"sv,
     u"スレ\u3000タイトル"sv},
    {"markup goes, references are decoded", u" <b>&quot;速報&quot;</b> &amp; 雑談 "sv,
     u"\"速報\" & 雑談"sv},
    {"white space only", u" \r"sv, u""sv},
};

// Texts that made the tag scan run to the end of the fragment from every "<", or the
// reference scan from every "&": a mebibyte of units each, which took minutes when a scan
// cost more than the units it passed. CTest's timeout of this program catches a return of it.
TEST(fragment_text, takes_time_linear_in_hostile_fragments) {
  struct hostile {
    const char* what;
    utf16_view unit;
    // Differs from unit only for the line break, where four units shrink to one: 262144 tags give
    // as many line feeds.
    utf16_view shown;  // what the fragment shows of the unit, repeated
  };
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
    // Whole units are appended, so the fragment may end slightly over the target: the six-unit
    // case stops at 1048578. An empty unit would keep this loop from ending.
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

// A post as a test expects it.
struct expected_post {
  std::size_t number;
  // The 2ch rows give six values and leave id to its default, so the test also requires that their
  // posts have an empty ID.
  utf16_view name, mail, date, message, title, id = {};
};

struct posts_case {
  const char* what;
  utf16_view log;
  // What format_of must find from the text alone; the reader is given no format either.
  log_format format;
  std::vector<expected_post> posts;
};

constexpr auto two_channel = log_format::two_channel;
constexpr auto shitaraba = log_format::shitaraba;

// In 2ch's layout the first three fields are name, mail and date, a fifth or later last field is
// the title, and what lies between is the message with its separators: "d1<>d2". The number is the
// line's, with empty lines counted, so a post after one empty line is number 2. The other layout
// needs exactly seven fields starting with a number of fewer than ten digits, and takes the post
// number from there: "0012" gives 12. A line that does not fit falls back to the 2ch reading and
// its line number.
const posts_case posts_cases[] = {
    {"five fields, then four",
     u"名<>sage<>2007/03/15 ID:a<> 本文 <>題\n名2<><>2007/03/16 ID:b<> 二 <>\n"sv,
     two_channel,
     {{1, u"名", u"sage", u"2007/03/15 ID:a", u" 本文 ", u"題"},
      {2, u"名2", u"", u"2007/03/16 ID:b", u" 二 ", u""}}},
    {"CR LF line ends, no final line end",
     u"a<>b<>c<>d<>t\r\ne<>f<>g<>h<>\r\ni<>j<>k<>l"sv,
     two_channel,
     {{1, u"a", u"b", u"c", u"d", u"t"},
      {2, u"e", u"f", u"g", u"h", u""},
      {3, u"i", u"j", u"k", u"l", u""}}},
    {"empty lines are no posts but keep their numbers",
     u"\na<>b<>c<>d<>\r\n\n\ne<>f<>g<>h<>\n\n"sv,
     two_channel,
     {{2, u"a", u"b", u"c", u"d", u""}, {5, u"e", u"f", u"g", u"h", u""}}},
    {"short lines fill the fields in order",
     u"only text\nn<>m\n"sv,
     two_channel,
     {{1, u"only text", u"", u"", u"", u""}, {2, u"n", u"m", u"", u"", u""}}},
    {"more than five fields: the middle ones stay in the message",
     u"a<>b<>c<>d1<>d2<>t\n"sv,
     two_channel,
     {{1, u"a", u"b", u"c", u"d1<>d2", u"t"}}},
    {"no text, no posts", u""sv, two_channel, {}},
    {"したらば: number, name, mail, date, message, title, ID",
     u"1<>名無しさん<><>2010/05/05(水) 05:05:05<>したらばの蜃気楼<>したらば蜃気楼スレ<>abcd1234\n"
     u"2<>名<>sage<>2010/05/05(水) 05:06:00<>二<><>efgh5678\n"sv,
     shitaraba,
     {{1, u"名無しさん", u"", u"2010/05/05(水) 05:05:05", u"したらばの蜃気楼",
       u"したらば蜃気楼スレ", u"abcd1234"},
      {2, u"名", u"sage", u"2010/05/05(水) 05:06:00", u"二", u"", u"efgh5678"}}},
    {"したらば numbers skip; CR LF; the ID may be empty",
     u"1<>a<>b<>c<>d<>t<>i\r\n\r\n5<>e<>f<>g<>h<><>\r\n0012<>i<>j<>k<>l<><>m\r\n"sv,
     shitaraba,
     {{1, u"a", u"b", u"c", u"d", u"t", u"i"},
      {5, u"e", u"f", u"g", u"h", u"", u""},
      {12, u"i", u"j", u"k", u"l", u"", u"m"}}},
    {"a line of the other layout in a したらば log is read as 2ch's, by its line number",
     u"1<>a<>b<>c<>d<>t<>i\nbroken line\nx<>y<>z<>w<>v<>u<>s\n4<>a<>b<>c<>d<>e<>f<>g\n"sv,
     shitaraba,
     {{1, u"a", u"b", u"c", u"d", u"t", u"i"},
      {2, u"broken line", u"", u"", u"", u""},
      {3, u"x", u"y", u"z", u"w<>v<>u", u"s"},
      {4, u"4", u"a", u"b", u"c<>d<>e<>f", u"g"}}},
    {"seven fields without a post number first are 2ch's",
     u"名<>b<>c<>d<>e<>f<>g\n"sv,
     two_channel,
     {{1, u"名", u"b", u"c", u"d<>e<>f", u"g"}}},
    {"a number of ten digits is no post number",
     u"1234567890<>b<>c<>d<>e<>f<>g\n"sv,
     two_channel,
     {{1, u"1234567890", u"b", u"c", u"d<>e<>f", u"g"}}},
    {"six fields with a number first are 2ch's",
     u"1<>b<>c<>d<>e<>f\n"sv,
     two_channel,
     {{1, u"1", u"b", u"c", u"d<>e", u"f"}}},
    {"eight fields with a number first are 2ch's",
     u"1<>b<>c<>d<>e<>f<>g<>h\n"sv,
     two_channel,
     {{1, u"1", u"b", u"c", u"d<>e<>f<>g", u"h"}}},
};

TEST(post_reader, gives_every_line_as_a_post) {
  for (const posts_case& c : posts_cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(format_of(c.log), c.format);
    post_reader reader(c.log);
    std::vector<post> got;
    // One post object is reused for all calls, so a title or ID left over from the line before
    // would show up where the table expects an empty field.
    for (post p; reader.next(p);) got.push_back(p);
    // Stops the test on a different count, since the loop below would otherwise index past the end
    // of the expected posts.
    ASSERT_EQ(got.size(), c.posts.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(got[k].number, c.posts[k].number);
      EXPECT_EQ(got[k].name, c.posts[k].name);
      EXPECT_EQ(got[k].mail, c.posts[k].mail);
      EXPECT_EQ(got[k].date, c.posts[k].date);
      EXPECT_EQ(got[k].message, c.posts[k].message);
      EXPECT_EQ(got[k].title, c.posts[k].title);
      EXPECT_EQ(got[k].id, c.posts[k].id);
      // Set on the first post returned, not on the first line: in the case that opens with an
      // empty line, it is the post numbered 2.
      EXPECT_EQ(got[k].first, k == 0);
    }
    // At the end, next must return false without touching its argument; the 7 is there to show an
    // overwrite.
    post unchanged;
    unchanged.number = 7;
    EXPECT_FALSE(reader.next(unchanged));
    EXPECT_EQ(unchanged.number, 7u);
  }
}

TEST(thread_title_field, is_a_shitaraba_logs_sixth_field_else_the_last_one) {
  const utf16_view two_channel_log = u"名<>sage<>2007/03/15<>本文<>題名\n"sv;
  // The second argument is the log's last field, cut out here as the two units after the last
  // separator, without the line feed. In this layout it is the title and comes back as given.
  EXPECT_EQ(thread_title_field(two_channel_log,
                               two_channel_log.substr(two_channel_log.rfind(u"<>") + 2, 2)),
            u"題名"sv);
  const utf16_view shitaraba_log =
      u"1<>名無しさん<><>2010/05/05<>本文<>したらば蜃気楼スレ<>abcd1234\n"sv;
  // Here the last field is the ID, so the function has to pass over its argument and find the
  // sixth field in the log itself.
  EXPECT_EQ(thread_title_field(shitaraba_log, u"abcd1234"sv), u"したらば蜃気楼スレ"sv);
}

TEST(post_date_text, is_the_date_then_the_id_of_a_post_that_has_one) {
  post p;
  // An ID written inside the date field stays where it is, and references are decoded; p.id is
  // still empty, so nothing is appended.
  p.date = u"2007/03/15 ID:a&amp;b"sv;
  EXPECT_EQ(post_date_text(p), u"2007/03/15 ID:a&b"sv);
  p.date = u"2010/05/05(水) 05:05:05"sv;
  // A separate ID is joined to the date with " ID:" between them.
  p.id = u"abcd1234"sv;
  EXPECT_EQ(post_date_text(p), u"2010/05/05(水) 05:05:05 ID:abcd1234"sv);
}

struct quotes_case {
  utf16_view text;
  utf16_view marked;  // the text with each quote in brackets
  // One entry for each bracketed quote; a range gives only its start, so "2-3,7-9" yields 2 and 7.
  std::vector<std::size_t> numbers;
};

// Signs, digits, hyphen and comma may be full width, and the two signs may be of mixed width.
// After the signs, each number or range in a comma list is a quote of its own, without the comma.
// A hyphen or comma that no digit follows stays outside the quote. Of three signs only the last
// two belong to it, and a number too large is held at 1000000000 while its digits stay in the
// quote.
const quotes_case quotes_cases[] = {
    {u">>2 を見て"sv, u"[>>2] を見て"sv, {2}},
    {u"＞＞２"sv, u"[＞＞２]"sv, {2}},
    {u"a>>2-5b"sv, u"a[>>2-5]b"sv, {2}},
    {u">>2,5,7"sv, u"[>>2],[5],[7]"sv, {2, 5, 7}},
    {u">>2-3,7-9,x"sv, u"[>>2-3],[7-9],x"sv, {2, 7}},
    {u"＞＞１０－１２，１５"sv, u"[＞＞１０－１２]，[１５]"sv, {10, 15}},
    {u">＞3"sv, u"[>＞3]"sv, {3}},
    {u">>>2"sv, u">[>>2]"sv, {2}},
    {u">>1>>2"sv, u"[>>1][>>2]"sv, {1, 2}},
    {u">>2- >>3,"sv, u"[>>2]- [>>3],"sv, {2, 3}},
    {u"> >2 >>a 2>> >>"sv, u"> >2 >>a 2>> >>"sv, {}},
    {u">>12345678901234"sv, u"[>>12345678901234]"sv, {1'000'000'000}},
};

TEST(post_quote_reader, finds_each_quote_and_the_post_it_names) {
  for (const quotes_case& c : quotes_cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
    post_quote_reader reader(c.text);
    utf16_text marked;
    std::vector<std::size_t> numbers;
    // Offset of the first unit of the text not yet copied to marked.
    std::size_t written = 0;
    for (post_quote q; reader.next(q);) {
      // Quotes must come in text order without overlap; an offset before written would make the
      // unsigned subtraction below wrap around.
      ASSERT_GE(q.offset, written);
      // Copies the text between quotes unchanged. For ">>2,5,7" the first quote ends at 3 and the
      // next starts at 4, so the comma lands between the brackets.
      marked.append(c.text.substr(written, q.offset - written));
      marked += u'[';
      marked.append(c.text.substr(q.offset, q.length));
      marked += u']';
      written = q.offset + q.length;
      numbers.push_back(q.number);
    }
    // The rest after the last quote, or the whole text if there was none; when a quote ends the
    // text this appends nothing.
    marked.append(c.text.substr(written));
    EXPECT_EQ(marked, c.marked);
    EXPECT_EQ(numbers, c.numbers);
  }
}

}  // namespace
}  // namespace kelvra
