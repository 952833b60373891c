#include "page_labels.h"

#include <cstdlib>
#include <string>

namespace kelvra::archive_page {

namespace {

constexpr page_labels japanese{
    "ja",
    "ログ倉庫",
    "検索",
    "検索語",
    "板一覧",
    "日付",
    "スレッド",
    "書き込み",
    "次へ",
    "前へ",
    "見つかりませんでした。",
    "このスレッドでのこの ID の書き込み",
    "この ID の書き込み（倉庫全体）",
    "この書き込みへの返信",
    "リクエストが正しくありません",
    "見つかりません",
    "倉庫を読めませんでした",
    "語は空白で区切り、すべてを含む書き込みを探します。a OR b、-除外、\"句\"、name: title: "
    "board: id: after:YYYY-MM-DD before:YYYY-MM-DD"};
constexpr page_labels english{
    "en",
    "Log archive",
    "Search",
    "Query",
    "Boards",
    "Days",
    "Threads",
    "Posts",
    "Next",
    "Previous",
    "Nothing found.",
    "This ID's posts in the thread",
    "This ID's posts across the archive",
    "Replies to this post",
    "Bad request",
    "Not found",
    "The archive could not be read",
    "Terms separated by spaces must all occur. a OR b, -excluded, \"a phrase\", name: title: "
    "board: id: after:YYYY-MM-DD before:YYYY-MM-DD"};

// The q value the header gives a language (ja matches ja-JP); -1 when it names none.
double preference(std::string_view header, std::string_view language) {
  double best = -1;
  std::size_t start = 0;
  while (start <= header.size()) {
    const std::size_t comma = std::min(header.find(',', start), header.size());
    std::string_view item = header.substr(start, comma - start);
    start = comma + 1;
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    const std::size_t semicolon = std::min(item.find(';'), item.size());
    std::string_view tag = item.substr(0, semicolon);
    while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
    if (!(tag.size() >= language.size() && tag.substr(0, language.size()) == language &&
          (tag.size() == language.size() || tag[language.size()] == '-'))) {
      continue;
    }
    double q = 1;
    if (const std::size_t at = item.find("q=", semicolon); at != std::string_view::npos) {
      q = std::strtod(std::string(item.substr(at + 2)).c_str(), nullptr);
    }
    if (q > best) best = q;
  }
  return best;
}

}  // namespace

const page_labels& labels_for(std::string_view accept_language) {
  const double ja = preference(accept_language, "ja");
  const double en = preference(accept_language, "en");
  return ja > 0 && ja >= en ? japanese : english;
}

}  // namespace kelvra::archive_page
