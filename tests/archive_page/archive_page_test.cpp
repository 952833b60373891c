// The archive's pages over a small archive written here: every request the site refuses with
// its status and reason, results a page at a time with their links, a thread's quotes, replies,
// posters' IDs and element ids, the escaping of what the logs hold, and the choice of language.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>

#include "archive.h"
#include "archive_pages.h"
#include "encoded_text.h"
#include "page_labels.h"
#include "page_text.h"

namespace kelvra::archive_page {
namespace {

namespace fs = std::filesystem;
using namespace kelvra::archive;

// A 2ch thread in Shift_JIS whose first post holds markup, with quotes of posts that exist and
// one that does not, a poster of two posts, and 25 posts that one word finds (a page and a
// bit); a したらば thread in EUC-JP that repeats a number, as a damaged log does.
std::string news_log() {
  // Fields run name, mail, date with ID, body and title, and only the first line has a title. No
  // line carries a number, so a post's number is its place in the log: these three are posts 1 to
  // 3.
  std::string log =
      "名無しさん<>sage<>2007/03/15(木) 15:00:00 ID:AbC123<> <script>alert(1)</script> "
      "&lt;b&gt;最初&lt;/b&gt; のレス <>テストの&lt;i&gt;スレ\n"
      "名無しさん<><>2007/03/15(木) 15:01:00 ID:xyz789<> &gt;&gt;1 了解 &gt;&gt;99 <>\n"
      "<b>コテ</b><><>2007/03/15(木) 15:02:00 ID:AbC123<> &gt;&gt;1 &gt;&gt;2 同意 <>\n";
  // Posts 4 to 28 make 25 hits for one word. Each has an ID of its own, so AbC123 stays the one
  // poster with two posts, and the minutes run from 14 to 38, which keeps the times valid.
  for (int k = 4; k <= 28; ++k) {
    log += "名無しさん<><>2007/03/16(金) 10:" + std::to_string(10 + k) + ":00 ID:Many" +
           std::to_string(k) + "<> 繰り返し " + std::to_string(k) + " <>\n";
  }
  return log;
}
// Here the number comes first in each line and the ID last. The second and third lines both claim
// number 2 but differ in time, text and ID, so they are two posts and not one line read twice.
const std::string jbbs_log =
    "1<>名無し<><>2008/01/01(火) 00:00:00<>したらばのログ<>したらばスレ<>ShiId1\n"
    "2<>名無し<><>2008/01/02(水) 00:00:00<>&gt;&gt;1 二番目<><>ShiId2\n"
    "2<>名無し<><>2008/01/02(水) 00:00:01<>二番目がもう一つ<><>ShiId3\n";

// The archive is built once for the suite because the tests only read it; each test then opens a
// connection of its own. A test that wrote to it would change what the later ones see.
class archive_page_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process ID keeps test processes that run at the same time out of each other's folder.
    root_ = new fs::path(fs::temp_directory_path() /
                         ("kelvra-archive-page-test-" + std::to_string(getpid())));
    // A process that died before its teardown may have left a folder under the same ID, and its
    // old database would mix with the new one.
    fs::remove_all(*root_);
    // The tests find the threads again by these paths: the folders under logs/news and logs/jbbs
    // give the boards "news" and "game/41234", and the file name without .dat gives the key.
    write(*root_ / "logs/news/1000000001.dat", test::encoded(news_log(), "CP932"));
    write(*root_ / "logs/jbbs/game/41234/1100000000.dat", test::encoded(jbbs_log, "EUC-JP"));
    struct quiet final : index_observer {
      // Both logs have to be taken whole. A refusal fails the suite here with its path and reason,
      // before it shows up as a puzzling count in some later test.
      void refused(const std::string& path, const std::string& reason) override {
        ADD_FAILURE() << path << ": " << reason;
      }
    } observer;
    // This writing connection lives until the end of the function, so it is closed before SetUp
    // first opens the file for reading.
    const auto db = database::open((*root_ / "archive.sqlite").string(), open_mode::write);
    index_folders(*db, {(*root_ / "logs").string()}, observer);
  }
  static void TearDownTestSuite() {
    // The last fixture, and with it the last open connection, is destroyed before this runs.
    fs::remove_all(*root_);
    delete root_;
  }
  static void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // Binary mode keeps the encoded bytes as they are. The unnamed stream closes at the end of the
    // statement, so the file is complete before the indexing reads it.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  void SetUp() override {
    db_ = database::open((*root_ / "archive.sqlite").string(), open_mode::read);
  }

  // The archive's number of the thread with the key.
  std::string thread_number(std::string_view board, std::string_view key) {
    // The archive hands out thread numbers itself, so tests look them up by board and key and
    // don't assume a value.
    const std::optional<thread_summary> t = thread_by_key(*db_, board, key);
    EXPECT_TRUE(t.has_value()) << key;
    // EXPECT_TRUE lets the test go on after a failure, so a missing thread gives an empty string
    // here and the empty optional is not read.
    return t ? std::to_string(t->thread) : "";
  }

  // Static because the suite's setup and teardown run without a fixture object; it points to
  // nothing valid outside the time between them.
  static fs::path* root_;
  std::unique_ptr<database> db_;
};
fs::path* archive_page_test::root_ = nullptr;

int count_of(const std::string& html, const std::string& what) {
  int n = 0;
  // The search resumes one character after each hit, so overlapping hits count too: "aa" is found
  // twice in "aaa".
  for (std::size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
  return n;
}

TEST_F(archive_page_test, refuses_bad_requests_with_a_status_and_a_page_that_says_why) {
  const std::string news = thread_number("news", "1000000001");
  // One character over the limit, the smallest length that has to be refused.
  const std::string long_query(max_query_length + 1, 'a');
  const std::string longest_query(max_query_length / 2, 'a');
  std::string wide_query;  // 1,000 characters of three bytes each: within the limit
  for (std::size_t k = 0; k < max_query_length; ++k) wide_query += "字";
  // The page functions take parameters by pointer, with nullptr for one the request lacks, so the
  // values need names. The string with a NUL is built with its length, 3, since a plain literal
  // would end at "a". The bad sequences are a byte UTF-8 never uses, "/" in two bytes, the
  // surrogate U+D800, and 字 without its third byte.
  const std::string one = "1", zero = "0", minus = "-1", letters = "x1", exponent = "1e3",
                    past_last = std::to_string(max_page + 1), last = std::to_string(max_page),
                    bad_utf8 = "\xFF", overlong = "\xC0\xAF", surrogate = "\xED\xA0\x80",
                    cut = "\xE5\xAD", nul = std::string("a\0b", 3), tab = "a\tb",
                    open_quote = "\"abc", unknown_board = "nowhere", bad_day = "2007-13-01",
                    day = "2007-03-15", word = "繰り返し";
  struct row {
    const char* what;
    // The row's request, put off until the loop runs it with the test's own connection.
    std::function<page_answer(database&)> page;
    int status;
    label reason;  // its text is on the page (unless the status is 200)
  };
  const page_language en = page_language::en;
  // The lambdas hold references to the strings above, so the table must not outlive them. Limits
  // come in pairs, one row at the limit and one just past it, to catch a comparison that is off by
  // one. Malformed input expects 400, while a well-formed name or number that the archive doesn't
  // have expects 404.
  const row rows[] = {
      {"a query over the limit",
       [&](database& db) { return search_page(db, &long_query, nullptr, en); }, 400,
       label::query_too_long},
      {"a query at the limit in characters, more in bytes",
       [&](database& db) { return search_page(db, &wide_query, nullptr, en); }, 200,
       label::archive},
      {"a long query within it",
       [&](database& db) { return search_page(db, &longest_query, nullptr, en); }, 200,
       label::archive},
      {"a query that is no UTF-8",
       [&](database& db) { return search_page(db, &bad_utf8, nullptr, en); }, 400, label::not_utf8},
      {"an overlong form", [&](database& db) { return search_page(db, &overlong, nullptr, en); },
       400, label::not_utf8},
      {"a surrogate", [&](database& db) { return search_page(db, &surrogate, nullptr, en); }, 400,
       label::not_utf8},
      {"a cut sequence", [&](database& db) { return search_page(db, &cut, nullptr, en); }, 400,
       label::not_utf8},
      {"a NUL", [&](database& db) { return search_page(db, &nul, nullptr, en); }, 400,
       label::control_character},
      {"a tab is white space", [&](database& db) { return search_page(db, &tab, nullptr, en); },
       200, label::archive},
      {"an unbalanced quote",
       [&](database& db) { return search_page(db, &open_quote, nullptr, en); }, 400,
       label::bad_query},
      {"page 0", [&](database& db) { return search_page(db, &word, &zero, en); }, 400,
       label::bad_page_number},
      {"page -1", [&](database& db) { return search_page(db, &word, &minus, en); }, 400,
       label::bad_page_number},
      {"a page of letters", [&](database& db) { return search_page(db, &word, &letters, en); }, 400,
       label::bad_page_number},
      {"a page in exponent form",
       [&](database& db) { return search_page(db, &word, &exponent, en); }, 400,
       label::bad_page_number},
      {"past the last page", [&](database& db) { return search_page(db, &word, &past_last, en); },
       400, label::bad_page_number},
      {"the last page", [&](database& db) { return search_page(db, &word, &last, en); }, 200,
       label::archive},
      {"a thread of letters", [&](database& db) { return thread_page(db, "abc", en); }, 400,
       label::bad_thread},
      {"thread 0", [&](database& db) { return thread_page(db, "0", en); }, 400, label::bad_thread},
      {"a path for a thread", [&](database& db) { return thread_page(db, "..", en); }, 400,
       label::bad_thread},
      {"a thread not there", [&](database& db) { return thread_page(db, "999999", en); }, 404,
       label::unknown_thread},
      {"a thread's number too large",
       [&](database& db) { return thread_page(db, "99999999999999999999999", en); }, 400,
       label::bad_thread},
      {"post 0", [&](database& db) { return post_page(db, news, "0", en); }, 400,
       label::bad_post_number},
      {"a post of letters", [&](database& db) { return post_page(db, news, "x", en); }, 400,
       label::bad_post_number},
      {"a post not there", [&](database& db) { return post_page(db, news, "99", en); }, 404,
       label::unknown_post},
      {"a post there", [&](database& db) { return post_page(db, news, "2", en); }, 200,
       label::archive},
      {"a board not there",
       [&](database& db) { return board_page(db, &unknown_board, nullptr, en); }, 404,
       label::unknown_board},
      {"a board that is no UTF-8",
       [&](database& db) { return board_page(db, &bad_utf8, nullptr, en); }, 400, label::not_utf8},
      {"no board", [&](database& db) { return board_page(db, nullptr, nullptr, en); }, 404,
       label::unknown_board},
      {"a board's bad page",
       [&](database& db) {
         // The string lives as long as the call, which is as long as its pointer is needed.
         const std::string board = "news";
         return board_page(db, &board, &zero, en);
       },
       400, label::bad_page_number},
      {"a day that is none", [&](database& db) { return day_page(db, &bad_day, nullptr, en); }, 400,
       label::bad_day},
      {"no day", [&](database& db) { return day_page(db, nullptr, nullptr, en); }, 400,
       label::bad_day},
      {"a day", [&](database& db) { return day_page(db, &day, &one, en); }, 200, label::archive},
  };
  for (const row& r : rows) {
    // Names the row in each failure below, since the rows share the same checks.
    SCOPED_TRACE(r.what);
    const page_answer a = r.page(*db_);
    EXPECT_EQ(a.status, r.status);
    std::string reason;
    // The label goes through the page's own escaping first; a reason with an apostrophe would
    // otherwise never match the HTML. The search below runs for each row, so those with status 200
    // name label::archive, whose text must be on the page.
    append_html(text_of(r.reason, en), reason);
    EXPECT_NE(a.html.find(reason), std::string::npos) << a.html;
    // The closing tag shows that a refusal too is a finished page and not a bare message.
    EXPECT_NE(a.html.find("</html>"), std::string::npos);
  }
}

// The 25 hits have to fill one page and part of a second, so these checks hold for a
// results_per_page from 13 to 24. At 25 the first page would have no next link; at 12 the second
// would be full and have one.
TEST_F(archive_page_test, results_come_a_page_at_a_time_linking_to_their_posts) {
  const std::string news = thread_number("news", "1000000001");
  const std::string word = "繰り返し", two = "2";
  const page_answer first = search_page(*db_, &word, nullptr, page_language::ja);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(count_of(first.html, "<li class=\"result\">"), static_cast<int>(results_per_page));
  // Newest first: post 28 leads, each linking to its post in its thread.
  EXPECT_NE(first.html.find("href=\"/thread/" + news + "#p28\""), std::string::npos);
  // The word stands once in each post, so there are as many marks as results.
  EXPECT_EQ(count_of(first.html, "<mark>繰り返し</mark>"), static_cast<int>(results_per_page));
  // The query is percent-encoded as UTF-8 bytes for the URL, and then the "&" before page is
  // written as &amp; because the URL stands in an attribute.
  EXPECT_NE(first.html.find(
                "rel=\"next\" href=\"/search?q=%E7%B9%B0%E3%82%8A%E8%BF%94%E3%81%97&amp;page=2\""),
            std::string::npos);
  EXPECT_EQ(first.html.find("rel=\"prev\""), std::string::npos);
  const page_answer second = search_page(*db_, &word, &two, page_language::ja);
  EXPECT_EQ(count_of(second.html, "<li class=\"result\">"),
            25 - static_cast<int>(results_per_page));
  // Post 4 is the oldest hit, so newest first puts it at the end of the second page.
  EXPECT_NE(second.html.find("href=\"/thread/" + news + "#p4\""), std::string::npos);
  EXPECT_NE(second.html.find("rel=\"prev\""), std::string::npos);
  EXPECT_EQ(second.html.find("rel=\"next\""), std::string::npos);
  // The query stays in the form, escaped; an ID links to its search.
  const std::string by_id = "id:AbC123";
  const page_answer poster = search_page(*db_, &by_id, nullptr, page_language::ja);
  // AbC123 wrote posts 1 and 3.
  EXPECT_EQ(count_of(poster.html, "<li class=\"result\">"), 2);
  EXPECT_NE(poster.html.find("value=\"id:AbC123\""), std::string::npos);
  // The same query takes two forms: the colon stays as it is in the form's value but becomes %3A
  // in a link.
  EXPECT_NE(poster.html.find("href=\"/search?q=id%3AAbC123\""), std::string::npos);
}

TEST_F(archive_page_test, a_thread_links_quotes_replies_and_a_posters_posts) {
  const std::string news = thread_number("news", "1000000001");
  const page_answer page = thread_page(*db_, news, page_language::en);
  ASSERT_EQ(page.status, 200);
  // Quotes of posts of the thread link to them (post 1: in posts 2 and 3, and among post 3's
  // poster's posts); >>99 is text.
  EXPECT_EQ(count_of(page.html, "<a class=\"quote\" href=\"#p1\">&gt;&gt;1</a>"), 3);
  // Post 3 goes no further than 28, so a link to 99 would lead to no element.
  EXPECT_EQ(page.html.find("href=\"#p99\""), std::string::npos);
  EXPECT_NE(page.html.find("&gt;&gt;99"), std::string::npos);
  // Under post 1 the posts that quote it; under post 2 the one that does.
  EXPECT_NE(
      page.html.find("<p class=\"replies\">Replies: <a class=\"quote\" href=\"#p2\">&gt;&gt;2</a> "
                     "<a class=\"quote\" href=\"#p3\">&gt;&gt;3</a></p>"),
      std::string::npos);
  // Poster AbC123 wrote posts 1 and 3: each links the other and the search across the archive.
  EXPECT_NE(page.html.find("This ID&#39;s posts (2): <a class=\"quote\" href=\"#p3\">"),
            std::string::npos);
  // The number in brackets includes the post itself, while the links leave it out: post 1 links to
  // 3, and post 3 to 1.
  EXPECT_NE(page.html.find("This ID&#39;s posts (2): <a class=\"quote\" href=\"#p1\">"),
            std::string::npos);
  // Once under each of the poster's two posts.
  EXPECT_EQ(count_of(page.html, "href=\"/search?q=id%3AAbC123\">across the archive</a>"), 2);
  // The log's markup is dropped and what it quotes as text (&lt;b&gt;) is text of the page.
  EXPECT_EQ(page.html.find("<script>alert"), std::string::npos);
  // Dropping the tags leaves the text between them, so the words of the script are still readable.
  EXPECT_NE(page.html.find("alert(1)"), std::string::npos);
  // The log's entities are decoded and then escaped once. Escaping them without decoding would
  // give &amp;lt;b&amp;gt; and fail here.
  EXPECT_NE(page.html.find("&lt;b&gt;最初&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(page.html.find("<h1>テストの&lt;i&gt;スレ</h1>"), std::string::npos);
  // The name of post 3 has a <b> in the log, so this checks that names lose their markup as bodies
  // do.
  EXPECT_EQ(page.html.find("<b>"), std::string::npos);
  // One element per post, ids unique.
  const std::regex id_attribute("<div class=\"post\" id=\"([^\"]*)\"");
  // Inserting an ID that is already in the set returns false, which is how a repeated one is
  // caught.
  std::set<std::string> ids;
  for (std::sregex_iterator i(page.html.begin(), page.html.end(), id_attribute), end; i != end; ++i)
    EXPECT_TRUE(ids.insert((*i)[1]).second) << (*i)[1];
  // The three posts written by hand and the 25 from the loop; a post without an element would
  // lower the count.
  EXPECT_EQ(ids.size(), 28u);
}

TEST_F(archive_page_test, a_repeated_number_gets_an_id_of_its_own_and_quotes_go_to_the_first) {
  const page_answer page =
      thread_page(*db_, thread_number("game/41234", "1100000000"), page_language::ja);
  ASSERT_EQ(page.status, 200);
  // The closing quote is part of the text searched for, so "p2-2" doesn't count as "p2".
  EXPECT_EQ(count_of(page.html, "id=\"p2\""), 1);
  EXPECT_EQ(count_of(page.html, "id=\"p2-2\""), 1);
  // The first post numbered 2 quotes post 1, so it is listed as a reply there, and the link goes
  // to the plain id p2.
  EXPECT_NE(page.html.find("返信: <a class=\"quote\" href=\"#p2\">"), std::string::npos);
}

TEST_F(archive_page_test, the_home_page_lists_the_boards_and_the_days_page_the_days) {
  const page_answer home = home_page(*db_, page_language::ja);
  // The slash in the board's name must be encoded, as it stands within a parameter's value.
  EXPECT_NE(home.html.find("href=\"/board?b=game%2F41234\""), std::string::npos);
  EXPECT_NE(home.html.find("href=\"/board?b=news\""), std::string::npos);
  EXPECT_NE(home.html.find("name=\"q\""), std::string::npos);
  const std::string board = "news";
  const page_answer threads = board_page(*db_, &board, nullptr, page_language::ja);
  // The title is escaped in lists as well, and the number after it is the thread's count of posts.
  EXPECT_NE(threads.html.find("テストの&lt;i&gt;スレ</a> (28)"), std::string::npos);
  EXPECT_NE(threads.html.find("href=\"/days?b=news\""), std::string::npos);
  // Without a board the days cover the whole archive. The three posts of 15 March are a day of
  // their own, which leaves 25 for the 16th.
  const page_answer days = days_page(*db_, nullptr, page_language::ja);
  EXPECT_NE(days.html.find("<a href=\"/day?d=2007-03-16\">2007-03-16</a> (25)"), std::string::npos);
  // A board's days count its posts only; a board the archive lacks is none.
  const std::string other = "game/41234";
  const page_answer of_board = days_page(*db_, &other, page_language::ja);
  EXPECT_EQ(of_board.status, 200);
  // Both posts numbered 2 are from this day and both count, although they share a number.
  EXPECT_NE(of_board.html.find("<a href=\"/day?d=2008-01-02\">2008-01-02</a> (2)"),
            std::string::npos);
  EXPECT_EQ(of_board.html.find("2007-03-16"), std::string::npos);
  const std::string nowhere = "nowhere";
  // An unknown board is an error and not an empty list of days.
  EXPECT_EQ(days_page(*db_, &nowhere, page_language::ja).status, 404);
}

TEST(page_language_test, the_browsers_preferred_language_of_those_the_page_has) {
  // A language without a q value weighs 1, and the highest weight wins wherever it stands: with
  // "ja;q=0.5,EN-gb;q=0.7" English wins by 0.7 to 0.5, in spite of its capitals and region. A
  // weight of 0 rules a language out. When nothing fits, the answer is Japanese.
  const struct {
    const char* header;
    page_language expected;
  } rows[] = {
      {"", page_language::ja},
      {"fr-FR,de;q=0.8", page_language::ja},
      {"en-US,en;q=0.9", page_language::en},
      {"ja,en-US;q=0.9,en;q=0.8", page_language::ja},
      {"en;q=0.5, ja;q=0.6", page_language::ja},
      {"ja;q=0.5,EN-gb;q=0.7", page_language::en},
      {"fr, en;q=0.1", page_language::en},
      {"en;q=0, ja;q=0", page_language::ja},
      {"ja-JP", page_language::ja},
      {"jav, eng", page_language::ja},
  };
  for (const auto& r : rows) EXPECT_EQ(preferred_language(r.header), r.expected) << r.header;
  EXPECT_EQ(text_of(label::search, page_language::ja), "検索");
  EXPECT_EQ(text_of(label::search, page_language::en), "Search");
}

TEST(page_text_test, escapes_markup_and_control_characters_and_counts_utf8) {
  std::string out;
  // The two control characters become a space each and the line break one more, while the tab is
  // kept.
  append_html("<a href=\"x\">'&'</a>\x01\x7F\tz\nw", out);
  EXPECT_EQ(out, "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;  \tz w");
  out.clear();
  // With the third argument true a line break becomes a <br> and stays in the source as well.
  append_html("a\nb", out, true);
  EXPECT_EQ(out, "a<br>\nb");
  out.clear();
  // A space becomes %20 and a plus sign %2B, so neither can be taken for the other when the query
  // is decoded.
  append_url_component("id:a+b/c 字&", out);
  EXPECT_EQ(out, "id%3Aa%2Bb%2Fc%20%E5%AD%97%26");
  // A character counts once whatever its bytes, so the four-byte one has length 1. The faulty rows
  // are a continuation byte on its own, forms longer than needed, the surrogate U+DFFF, U+110000
  // just past the last code point, a byte that can't lead, and sequences cut short.
  const struct {
    const char* text;
    std::size_t length;
  } rows[] = {
      {"", 0},
      {"abc", 3},
      {"字", 1},
      {"\xF0\x9F\x98\x80", 1},
      {"\x80", not_utf8},
      {"\xC0\x80", not_utf8},
      {"\xE0\x80\x80", not_utf8},
      {"\xED\xBF\xBF", not_utf8},
      {"\xF4\x90\x80\x80", not_utf8},
      {"\xF5", not_utf8},
      {"\xE5\xAD", not_utf8},
      {"a\xE5", not_utf8},
  };
  for (const auto& r : rows) EXPECT_EQ(utf8_length(r.text), r.length) << r.text;
}

}  // namespace
}  // namespace kelvra::archive_page
