// The archive over a small archive of logs written here: every query of the search language
// against the posts it must find, in order; errors of bad queries; runs after a change; database
// files that are no archive.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive.h"
#include "archive_shards.h"
#include "bigram_tokenizer.h"
#include "log_place.h"
#include "post_time.h"
#include "search_form.h"
#include "encoded_text.h"

namespace kelvra::archive {
namespace {

namespace fs = std::filesystem;

using test::encoded;

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A 2ch board in Shift_JIS and a したらば board in EUC-JP; the posts are named below as
// board/key#number.
const std::string news_log =
    "名無しさん<>sage<>2007/03/15(木) 15:00:00 ID:AbC123<> ログの話です。<br>全角ＡＢＣと半角ｶﾀｶﾅ <>文字コードのスレ\n"
    "名無しさん<><>2007/03/16(金) 10:00:00 ID:xyz789<> <a href=\"../test/read.cgi/news/1000000001/1\">&gt;&gt;1</a> abc 了解 <>\n"
    "◆トリップ<>sage<>2007/03/17(土) 12:00:00 ID:AbC123<> 改行の <br> 前後 <br>テスト <>\n"
    "名無しさん<><>あぼーん<> 日付なしの書き込み 猫 <>\n";
const std::string jbbs_log =
    "1<>名無し<><>2008/01/01(火) 00:00:00<>したらばのログ 犬<>したらばスレ<>ShiId1\n"
    "2<>名無し<><>2008/01/02(水) 00:00:00<>犬と猫 or の話<><>ShiId2\n";

class archive_test : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("kelvra-archive-test-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    write_file(root_ / "logs/2ch/news/1000000001.dat", encoded(news_log, "CP932"));
    write_file(root_ / "logs/jbbs/game/41234/1100000000.dat", encoded(jbbs_log, "EUC-JP"));
    write_file(root_ / "logs/2ch/news/refused.dat", "plain ASCII<>no\n");
    db_path_ = (root_ / "archive.sqlite").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  struct recorded_refusals final : index_observer {
    std::vector<std::string> refused_paths;
    void refused(const std::string& path, const std::string&) override {
      refused_paths.push_back(path);
    }
  };

  index_summary index(database& db, recorded_refusals* refusals = nullptr) {
    recorded_refusals own;
    return index_folders(db, {(root_ / "logs").string()}, refusals ? *refusals : own,
                         {.readers = 2});
  }

  // The posts the query finds, as board/key#number, in the order given.
  static std::string found(database& db, const std::string& query) {
    std::string out;
    search_each(db, parse_query(query), [&](const found_post& p) {
      if (!out.empty()) out += ' ';
      out += p.board + "/" + p.thread_key + "#" + std::to_string(p.number);
      return true;
    });
    return out;
  }

  fs::path root_;
  std::string db_path_;
};

constexpr char news1[] = "news/1000000001#1";
constexpr char news2[] = "news/1000000001#2";
constexpr char news3[] = "news/1000000001#3";
constexpr char news4[] = "news/1000000001#4";
constexpr char jbbs1[] = "game/41234/1100000000#1";
constexpr char jbbs2[] = "game/41234/1100000000#2";

std::string all(std::initializer_list<const char*> posts) {
  std::string out;
  for (const char* p : posts) out += (out.empty() ? "" : " ") + std::string(p);
  return out;
}

TEST_F(archive_test, every_query_finds_its_posts_newest_first) {
  const auto db = database::open(db_path_, open_mode::write);
  const index_summary s = index(*db);
  EXPECT_EQ(s.logs_found, 3u);
  EXPECT_EQ(s.logs_refused, 1u);
  EXPECT_EQ(s.posts_written, 6u);

  struct row {
    const char* query;
    std::string posts;
  };
  const row rows[] = {
      // Substrings of the message, newest first; a post without a date last.
      {"ログ", all({jbbs1, news1})},
      {"ﾛｸﾞ", all({jbbs1, news1})},  // half-width katakana
      {"abc", all({news2, news1})},  // ＡＢＣ in post 1
      {"ＡＢＣ", all({news2, news1})},
      {"ABC", all({news2, news1})},
      {"カタカナ", news1},
      {"ｶﾀｶﾅ", news1},
      {"の話", all({jbbs2, news1})},
      // One character, in the middle and at the very end of a message.
      {"猫", all({jbbs2, news4})},
      {"犬", all({jbbs2, jbbs1})},
      {"ト", news3},
      {"ト", news3},
      // A line break and the spaces around it are one space.
      {"\"の 前後 テ\"", news3},
      {"の前後", ""},
      // All terms, OR tighter than the space, exclusion.
      {"ログ 犬", jbbs1},
      {"犬 OR abc", all({jbbs2, jbbs1, news2, news1})},
      {"猫 犬 OR abc", jbbs2},
      {"猫　犬", jbbs2},  // U+3000 separates terms
      {"ログ -したらば", news1},
      {"ログ -\"ログの話\"", jbbs1},
      {"or", jbbs2},  // a small "or" is a term
      {"\"OR\"", jbbs2},
      {">>1", news2},   // the quote as plain text
      {"ＯＲ", jbbs2},  // full-width: a term
      // Fields.
      {"name:トリップ", news3},
      {"name:ﾄﾘｯﾌﾟ", news3},
      {"title:したらば", all({jbbs2, jbbs1})},
      {"title:文字コード 了解", news2},
      {"board:news", all({news3, news2, news1, news4})},
      {"board:game/41234", all({jbbs2, jbbs1})},
      {"id:AbC123", all({news3, news1})},
      {"id:abc123", ""},  // case kept
      {"id:AbC12", ""},   // whole IDs only
      {"-id:AbC123 board:news", all({news2, news4})},
      // Dates, in the log's own time; an undated post matches neither.
      {"after:2007-03-15", all({jbbs2, jbbs1, news3, news2})},
      {"before:2007-03-16", news1},
      {"after:2007/03/15 before:2007/03/17", news2},
      {"猫 before:2009-01-01", jbbs2},
      {"存在しない", ""},
  };
  for (const row& r : rows) EXPECT_EQ(found(*db, r.query), r.posts) << r.query;
}

TEST_F(archive_test, bad_queries_say_why) {
  const char* const bad[] = {
      "\"abc",
      "a OR",
      "OR a",
      "a OR OR b",
      "name:",
      "after:2007-13-01",
      "before:yesterday",
      "-a OR b",
      "ab\"c",
      "\"\"",
      "\xff\xfe",
      "after:2007-01-01 OR a",
      "-after:2007-01-01",
  };
  for (const char* query : bad) {
    EXPECT_THROW(parse_query(query), query_error) << query;
  }
  try {
    parse_query("ログ \"abc");
    FAIL();
  } catch (const query_error& e) {
    EXPECT_EQ(e.offset(), std::string("ログ ").size());
    EXPECT_NE(std::string(e.what()).find("quote"), std::string::npos);
  }
  // A NUL, which the database's full-text query cannot hold, is a bad query, not a failed
  // archive.
  try {
    parse_query(std::string("ab\0c", 4));
    FAIL();
  } catch (const query_error& e) {
    EXPECT_EQ(e.offset(), 2u);
    EXPECT_NE(std::string(e.what()).find("NUL"), std::string::npos) << e.what();
  }
}

TEST_F(archive_test, a_result_holds_the_post_and_a_marked_snippet) {
  const auto db = database::open(db_path_, open_mode::write);
  index(*db);
  const found_page page = search(*db, parse_query("ｶﾀｶﾅ"), {});
  ASSERT_EQ(page.posts.size(), 1u);
  const found_post& p = page.posts[0];
  EXPECT_EQ(p.path, (root_ / "logs/2ch/news/1000000001.dat").string());
  EXPECT_EQ(p.title, "文字コードのスレ");
  EXPECT_EQ(p.name, "名無しさん");
  EXPECT_EQ(p.mail, "sage");
  EXPECT_EQ(p.date, "2007/03/15(木) 15:00:00");
  EXPECT_EQ(p.id, "AbC123");
  EXPECT_EQ(p.snippet, "ログの話です。 全角ＡＢＣと半角ｶﾀｶﾅ");
  ASSERT_EQ(p.marks.size(), 1u);
  EXPECT_EQ(p.snippet.substr(p.marks[0].offset, p.marks[0].length), "ｶﾀｶﾅ");

  // Pages: a page, then the rest, then nothing.
  const search_query every = parse_query("board:news");
  const found_page first = search(*db, every, {.skip = 0, .count = 3});
  EXPECT_EQ(first.posts.size(), 3u);
  EXPECT_TRUE(first.more);
  const found_page second = search(*db, every, {.skip = 3, .count = 3});
  EXPECT_EQ(second.posts.size(), 1u);
  EXPECT_FALSE(second.more);
}

TEST_F(archive_test, threads_quotes_boards_and_days_read_back) {
  const auto db = database::open(db_path_, open_mode::write);
  index(*db);
  const std::optional<thread_summary> t = thread_by_key(*db, "news", "1000000001");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->posts, 4u);
  const std::vector<archived_post> posts = thread_posts(*db, t->thread);
  ASSERT_EQ(posts.size(), 4u);
  EXPECT_EQ(posts[2].message, "改行の \n 前後 \nテスト");
  const std::vector<post_quote_link> quotes = thread_quotes(*db, t->thread);
  ASSERT_EQ(quotes.size(), 1u);
  EXPECT_EQ(quotes[0].from, 2u);
  EXPECT_EQ(quotes[0].to, 1u);
  const std::vector<board_summary> b = boards(*db);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].board, "game/41234");
  EXPECT_EQ(b[1].board, "news");
  EXPECT_EQ(b[1].posts, 4u);
  const std::vector<day_summary> d = days(*db, "news");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].day, "2007-03-17");
  EXPECT_EQ(posts_of_day(*db, "2007-03-16", {}).posts.size(), 1u);
  EXPECT_EQ(posts_with_id(*db, "AbC123", {}).posts.size(), 2u);
  EXPECT_FALSE(thread_by_key(*db, "news", "nothing"));
}

TEST_F(archive_test, a_second_run_reads_only_what_changed) {
  const auto db = database::open(db_path_, open_mode::write);
  index(*db);
  recorded_refusals refusals;
  index_summary s = index(*db, &refusals);
  EXPECT_EQ(s.logs_read, 0u);
  EXPECT_EQ(s.logs_unchanged, 3u);
  // A refused log is reported on every run.
  ASSERT_EQ(refusals.refused_paths.size(), 1u);

  // A log that grew is read again, a log removed is dropped, a new one added.
  write_file(
      root_ / "logs/2ch/news/1000000001.dat",
      encoded(news_log + "名無しさん<><>2007/03/18(日) 00:00:00 ID:New1<> 追加された書き込み <>\n",
              "CP932"));
  fs::remove(root_ / "logs/jbbs/game/41234/1100000000.dat");
  write_file(
      root_ / "logs/2ch/tech/1200000000.dat",
      encoded("名無しさん<><>2009/01/01(木) 00:00:00 ID:Tech1<> 新しい板 <>技術スレ\n", "CP932"));
  s = index(*db);
  EXPECT_EQ(s.logs_read, 2u);  // the changed log and the new one
  EXPECT_EQ(s.logs_removed, 1u);
  EXPECT_EQ(found(*db, "追加"), "news/1000000001#5");
  EXPECT_EQ(found(*db, "犬"), "");
  EXPECT_EQ(found(*db, "新しい板"), "tech/1200000000#1");
  EXPECT_EQ(found(*db, "ログ"), news1);
}

TEST_F(archive_test, an_index_made_under_another_unicode_version_is_made_again) {
  database::open(db_path_, open_mode::write).reset();
  {
    const auto db = database::open(db_path_, open_mode::write);
    index(*db);
  }
  // As if another ICU had made it, with forms of its own: here, none at all, in every shard.
  for (std::size_t k = 0; k < shard_count_for_new; ++k) {
    sqlite3* raw = nullptr;
    sqlite3_open(shard_path(db_path_, k).c_str(), &raw);
    register_bigram_tokenizer(raw);
    EXPECT_EQ(sqlite3_exec(raw,
                           "INSERT INTO post_text (post_text) VALUES ('delete-all'); "
                           "UPDATE facts SET value = '0.0' WHERE name = 'unicode'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  {
    const auto reader = database::open(db_path_, open_mode::read);
    EXPECT_EQ(found(*reader, "ログ"), "");  // a reader makes nothing again
  }
  const auto db = database::open(db_path_, open_mode::write);
  EXPECT_EQ(found(*db, "ログ"), all({jbbs1, news1}));
  EXPECT_EQ(found(*db, "猫"), all({jbbs2, news4}));
  // And a changed log is replaced cleanly in the index made again.
  write_file(root_ / "logs/jbbs/game/41234/1100000000.dat",
             encoded("1<>名無し<><>2008/01/01(火) 00:00:00<>書き換えた<>したらばスレ<>ShiId1\n",
                     "EUC-JP"));
  index(*db);
  EXPECT_EQ(found(*db, "ログ"), news1);
  EXPECT_EQ(found(*db, "書き換え"), jbbs1);
}

TEST_F(archive_test, a_file_that_is_no_archive_is_refused_and_left_as_it_is) {
  // Another program's SQLite database.
  const std::string foreign = (root_ / "foreign.sqlite").string();
  {
    sqlite3* raw = nullptr;
    sqlite3_open(foreign.c_str(), &raw);
    sqlite3_exec(raw, "CREATE TABLE t (x); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  // An archive of a newer version.
  const std::string newer = (root_ / "newer.sqlite").string();
  database::open(newer, open_mode::write).reset();
  {
    sqlite3* raw = nullptr;
    sqlite3_open(newer.c_str(), &raw);
    sqlite3_exec(raw, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  const std::string garbage = (root_ / "garbage.sqlite").string();
  std::string bytes(8192, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
  write_file(garbage, bytes);
  const std::string empty = (root_ / "empty.sqlite").string();
  write_file(empty, "");
  // An archive whose pages after the header were overwritten.
  const std::string damaged = (root_ / "damaged.sqlite").string();
  {
    const auto db = database::open(damaged, open_mode::write);
    index(*db);
  }
  std::string damaged_bytes = read_file(damaged);
  for (std::size_t i = 16384; i < damaged_bytes.size(); ++i) damaged_bytes[i] = '\x5a';
  write_file(damaged, damaged_bytes);

  for (const std::string& path : {foreign, newer, garbage, empty, damaged}) {
    const std::string before = read_file(path);
    for (const open_mode mode : {open_mode::read, open_mode::write}) {
      bool refused = false;
      try {
        const auto db = database::open(path, mode);
        search_each(*db, parse_query("ログ"), [](const found_post&) { return true; });
        index(*db);
      } catch (const archive_error& e) {
        refused = true;
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      }
      EXPECT_TRUE(refused) << path;
      EXPECT_EQ(read_file(path), before) << path;
    }
  }
  EXPECT_THROW(database::open((root_ / "none.sqlite").string(), open_mode::read), archive_error);
}

// Logs spread over the shards: searches, pages and threads read across them as one archive; a
// shard that is another program's file, or missing, stops a reader with its name.
TEST_F(archive_test, the_shards_read_as_one_archive) {
  std::set<std::size_t> shards;
  std::vector<std::string> expected;
  for (int day = 1; day <= 16; ++day) {
    const std::string key = std::to_string(1300000000 + day);
    const fs::path path = root_ / ("logs/2ch/news/" + key + ".dat");
    char line[160];
    std::snprintf(line, sizeof line,
                  "名無しさん<><>2007/04/%02d 12:00:00 ID:Sh%d<> 共通語 %d <>スレ%d\n", day, day,
                  day, day);
    write_file(path, encoded(line, "CP932"));
    shards.insert(shard_of_path(path.string(), shard_count_for_new));
    expected.insert(expected.begin(), "news/" + key + "#1");
  }
  ASSERT_GT(shards.size(), 2u);  // the hash of the paths is fixed: they do spread
  {
    const auto db = database::open(db_path_, open_mode::write);
    ASSERT_EQ(db->shard_count(), static_cast<std::size_t>(shard_count_for_new));
    index(*db);
  }
  const auto db = database::open(db_path_, open_mode::read);
  std::string all_found;
  for (const std::string& p : expected) all_found += (all_found.empty() ? "" : " ") + p;
  EXPECT_EQ(found(*db, "共通語"), all_found);
  // Page by page, three at a time, the same posts in the same order.
  std::vector<std::string> paged;
  for (std::size_t skip = 0;; skip += 3) {
    const found_page page = search(*db, parse_query("共通語"), {skip, 3});
    for (const found_post& p : page.posts) {
      paged.push_back(p.board + "/" + p.thread_key + "#" + std::to_string(p.number));
      // The thread a result names is the one its shard holds.
      const std::optional<thread_summary> t = thread_of(*db, p.thread);
      ASSERT_TRUE(t.has_value());
      EXPECT_EQ(t->thread_key, p.thread_key);
      EXPECT_EQ(thread_posts(*db, p.thread).at(0).id, p.id);
      EXPECT_EQ(thread_by_key(*db, "news", p.thread_key)->thread, p.thread);
    }
    EXPECT_EQ(page.more, skip + 3 < expected.size()) << skip;
    if (!page.more) break;
  }
  EXPECT_EQ(paged, expected);
  EXPECT_EQ(posts_with_id(*db, "Sh7", {}).posts.at(0).thread_key, "1300000007");
  // A board's threads, newest key first, by pages of five across the shards.
  std::vector<std::string> threads;
  for (std::size_t skip = 0;; skip += 5) {
    const thread_page page = board_threads(*db, "news", {skip, 5});
    for (const thread_summary& t : page.threads) threads.push_back(t.thread_key);
    if (!page.more) break;
  }
  ASSERT_EQ(threads.size(), 17u);
  EXPECT_TRUE(std::is_sorted(threads.rbegin(), threads.rend()));
  const std::vector<board_summary> b = boards(*db);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[1].board, "news");
  EXPECT_EQ(b[1].threads, 17u);
  std::size_t april_days = 0;
  for (const day_summary& d : days(*db, "news"))
    april_days += d.day.starts_with("2007-04-") ? 1 : 0;
  EXPECT_EQ(april_days, 16u);

  // Another program's file in the place of a shard.
  const std::string third = shard_path(db_path_, 3);
  fs::remove(third);
  {
    sqlite3* raw = nullptr;
    sqlite3_open(third.c_str(), &raw);
    sqlite3_exec(raw, "CREATE TABLE t (x); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  const std::string before = read_file(third);
  for (const open_mode mode : {open_mode::read, open_mode::write}) {
    try {
      database::open(db_path_, mode);
      ADD_FAILURE() << "a foreign shard was opened";
    } catch (const archive_error& e) {
      EXPECT_NE(std::string(e.what()).find(third), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(read_file(third), before);
  // A missing shard: a reader says which; an index run makes it again and reads its logs.
  fs::remove(third);
  try {
    database::open(db_path_, open_mode::read);
    ADD_FAILURE() << "a missing shard was not noticed";
  } catch (const archive_error& e) {
    EXPECT_NE(std::string(e.what()).find(third), std::string::npos) << e.what();
  }
  {
    const auto writer = database::open(db_path_, open_mode::write);
    index(*writer);
    EXPECT_EQ(found(*writer, "共通語"), all_found);
  }
}

// An archive of one file that writes down no shards (as made before shards) is one shard: read
// and written in that file alone.
TEST_F(archive_test, an_archive_of_one_file_stays_one) {
  {
    const auto db = database::open(db_path_, open_mode::write);
    index(*db);
  }
  for (std::size_t k = 1; k < shard_count_for_new; ++k) fs::remove(shard_path(db_path_, k));
  {
    sqlite3* raw = nullptr;
    sqlite3_open(db_path_.c_str(), &raw);
    EXPECT_EQ(
        sqlite3_exec(raw, "DELETE FROM facts WHERE name = 'shards'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);
  }
  {
    const auto db = database::open(db_path_, open_mode::write);
    EXPECT_EQ(db->shard_count(), 1u);
    index(*db);  // the logs the other shards held are read into this one
  }
  EXPECT_FALSE(fs::exists(shard_path(db_path_, 1)));
  const auto db = database::open(db_path_, open_mode::read);
  EXPECT_EQ(found(*db, "ログ"), all({jbbs1, news1}));
  EXPECT_EQ(found(*db, "猫"), all({jbbs2, news4}));
}

TEST(post_time, dates_as_the_boards_write_them) {
  const auto day = [](int y, int m, int d) { return *civil_day(y, m, d) * seconds_per_day; };
  struct row {
    const char16_t* date;
    std::optional<std::int64_t> seconds;
  };
  const row rows[] = {
      {u"2007/03/15(木) 15:00:00.12", day(2007, 3, 15) + 15 * 3600},
      {u"2007/03/15(木) 15:00:07", day(2007, 3, 15) + 15 * 3600 + 7},
      {u"07/03/15 01:02", day(2007, 3, 15) + 3600 + 120},
      {u"99/12/31", day(1999, 12, 31)},
      {u"２００８/０１/０２", day(2008, 1, 2)},
      {u"2008/02/29", day(2008, 2, 29)},
      {u"2007/02/29", std::nullopt},
      {u"あぼーん", std::nullopt},
      {u"", std::nullopt},
  };
  for (const row& r : rows) EXPECT_EQ(post_seconds(r.date), r.seconds);
  EXPECT_EQ(civil_day(1970, 1, 1), 0);
  EXPECT_EQ(civil_day(2000, 3, 1), 11017);
}

TEST(log_place, boards_as_2ch_names_them) {
  struct row {
    const char* path;
    bool shitaraba;
    const char* board;
    const char* key;
  };
  const row rows[] = {
      {"/a/2ch/news/1234567890.dat", false, "news", "1234567890"},
      {"/a/2ch/news/kako/1234567890.dat.gz", false, "news", "1234567890"},
      {"/a/2ch/news/kako/1234/12345/1234567890.DAT.GZ", false, "news", "1234567890"},
      {"/a/jbbs/game/41234/1234567890.dat", true, "game/41234", "1234567890"},
      {"/a/jbbs/game/41234/kako/1234567890.dat", true, "game/41234", "1234567890"},
      {"/a/41234/1234567890.dat", false, "41234", "1234567890"},
  };
  for (const row& r : rows) {
    const log_place place = place_of_log(r.path, r.shitaraba);
    EXPECT_EQ(place.board, r.board) << r.path;
    EXPECT_EQ(place.thread_key, r.key) << r.path;
  }
}

}  // namespace
}  // namespace kelvra::archive
