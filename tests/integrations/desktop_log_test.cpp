// What the desktop integrations take from a file: the title and the posts' plain text of a
// thread log, nothing of a refused file.
#include "desktop_log.h"

#include <gtest/gtest.h>

#include <string>

#include "utf8_encode.h"

namespace kelvra::desktop {
namespace {

std::string utf8(utf16_view text) { return to_utf8(text); }

desktop_log read_example(const std::string& name) {
  return read_desktop_log(KELVRA_EXAMPLES_DIR "/" + name);
}

TEST(desktop_log, gives_the_title_and_each_posts_plain_text_separated_by_an_empty_line) {
  const desktop_log log = read_example("shift_jis_thread.dat");
  ASSERT_EQ(log.refusal, "");
  EXPECT_EQ(utf8(log.title), "文字コードについて語るスレ");
  const std::string text = utf8(log.text);
  // The first post: name, mail, date and ID, message, one per line; the title field is not text.
  EXPECT_EQ(text.rfind("名無しさん\nsage\n2007/03/15(木) 15:00:00 ID:Kel1vraA\n", 0), 0u) << text;
  EXPECT_EQ(text.find("文字コードについて語るスレ"), std::string::npos) << text;
  // References decoded, 2ch's own tags gone: quoted markup is text.
  EXPECT_NE(text.find("<script>alert(\"乗っ取り\")</script>"), std::string::npos) << text;
  EXPECT_NE(text.find("名無しさん◆Trip12345"), std::string::npos) << text;
  EXPECT_EQ(text.find("<br>"), std::string::npos) << text;
  EXPECT_EQ(text.find("<a href"), std::string::npos) << text;
  // Four posts, three empty lines between them.
  std::size_t separators = 0;
  for (std::size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", at + 2))
    ++separators;
  EXPECT_EQ(separators, 3u) << text;
}

TEST(desktop_log, takes_euc_jp_and_cr_lf_logs_without_a_cr_in_title_or_text) {
  const desktop_log euc = read_example("euc_jp_thread.dat");
  ASSERT_EQ(euc.refusal, "");
  EXPECT_EQ(utf8(euc.title), "過去ログ倉庫の整理スレ");
  EXPECT_NE(utf8(euc.text).find("変換するときは文字化けに気をつけてください。"), std::string::npos);

  const desktop_log crlf = read_example("crlf_thread.dat");
  ASSERT_EQ(crlf.refusal, "");
  EXPECT_EQ(utf8(crlf.title), "改行コードの実験スレ");
  EXPECT_EQ(crlf.text.find(u'\r'), utf16_text::npos);
}

TEST(desktop_log, a_refused_or_unreadable_file_gives_its_reason_and_nothing_else) {
  const struct {
    const char* name;
    const char* refusal;
  } cases[] = {
      {"refused_utf8_thread.dat", "not Shift_JIS or EUC-JP text (detected utf_8)"},
      {"refused_ascii_thread.dat", "not Shift_JIS or EUC-JP text (detected ascii)"},
      {"refused_no_line_feed.dat", "no line feed, so no first line"},
      {"refused_no_title_separator.dat", "no \"<>\" on the first line"},
      {"no_such_file.dat", "No such file or directory"},
      {"kako", "Is a directory"},
  };
  for (const auto& c : cases) {
    const desktop_log log = read_example(c.name);
    EXPECT_EQ(log.refusal, c.refusal) << c.name;
    EXPECT_TRUE(log.title.empty()) << c.name;
    EXPECT_TRUE(log.text.empty()) << c.name;
  }
}

}  // namespace
}  // namespace kelvra::desktop
