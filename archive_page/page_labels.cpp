/*
 * Holds the site's words as a constant table and picks the language to show them in from an
 * Accept-Language header. A label's number is its row in the table, so a lookup is plain indexing,
 * and a compile-time check stops the build when rows and enumeration drift apart. The header is
 * walked once from left to right, each entry weighed in thousandths and the best of Japanese and
 * English kept. The functions share nothing but the constant table and return views of constant
 * text.
 */
#include "page_labels.h"

#include <cstddef>

namespace kelvra::archive_page {

namespace {

// key repeats the row's own position for the compile-time check; lookups read the two texts alone.
struct label_text {
  label key;
  std::string_view ja;
  std::string_view en;
};

// In the order of the enumeration (checked below).
constexpr label_text labels[] = {
    {label::archive, "ログ倉庫", "Log archive"},
    {label::search, "検索", "Search"},
    {label::query, "検索語", "Query"},
    {label::results, "検索結果", "Results"},
    {label::no_results, "見つかりませんでした。", "Nothing found."},
    {label::previous_page, "前のページ", "Previous page"},
    {label::next_page, "次のページ", "Next page"},
    {label::page, "ページ", "Page"},
    {label::boards, "板一覧", "Boards"},
    {label::days, "日付一覧", "Days"},
    {label::threads, "スレッド", "threads"},
    {label::posts, "レス", "posts"},
    {label::replies, "返信", "Replies"},
    {label::same_id, "このIDのレス", "This ID's posts"},
    {label::same_id_archive, "全スレッドから", "across the archive"},
    {label::board, "板", "Board"},
    {label::thread_key, "スレッドキー", "Thread key"},
    {label::back_to_search, "検索へ戻る", "Back to search"},
    {label::all_boards, "全ての板", "All boards"},
    {label::bad_request, "リクエストが正しくありません", "Bad request"},
    {label::not_found, "見つかりません", "Not found"},
    {label::failed, "アーカイブを読めませんでした", "The archive could not be read"},
    {label::query_too_long, "検索語が長すぎます（1000文字まで）。",
     "The query is too long (1,000 characters at most)."},
    {label::not_utf8, "文字列がUTF-8ではありません。", "The text is not UTF-8."},
    {label::control_character, "検索語に制御文字が含まれています。",
     "The query holds a control character."},
    {label::bad_page_number, "ページ番号が正しくありません。", "That is no page number."},
    {label::bad_post_number, "レス番号が正しくありません。", "That is no post number."},
    {label::bad_thread, "スレッド番号が正しくありません。", "That is no thread number."},
    {label::bad_day, "日付が正しくありません（YYYY-MM-DD）。", "That is no day (YYYY-MM-DD)."},
    {label::unknown_thread, "そのスレッドはアーカイブにありません。",
     "The archive holds no such thread."},
    {label::unknown_board, "その板はアーカイブにありません。", "The archive holds no such board."},
    {label::unknown_post, "そのレスはこのスレッドにありません。", "The thread holds no such post."},
    {label::bad_query, "検索語が正しくありません", "Bad query"},
    {label::search_help,
     "空白で区切った語を全て含むレス。OR、-除外、\"フレーズ\"、name: title: board: id: "
     "after:YYYY-MM-DD before:YYYY-MM-DD が使えます。全角・半角、大文字・小文字は区別しません。",
     "Posts that hold every term separated by spaces. Also OR, -exclusion, \"phrases\", name: "
     "title: board: id: after:YYYY-MM-DD before:YYYY-MM-DD. Full- and half-width forms and "
     "capitals are alike."},
};

// The loop finds a row that is swapped or out of place. It cannot see rows lacking at the end, so
// the size is compared with count_ too: a label added just before count_ without its row fails
// there.
constexpr bool labels_in_order() {
  for (std::size_t k = 0; k < std::size(labels); ++k) {
    if (static_cast<std::size_t>(labels[k].key) != k) return false;
  }
  return std::size(labels) == static_cast<std::size_t>(label::count_);
}
static_assert(labels_in_order(), "one row per label, in the enumeration's order");

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The weight of an entry's "q=" parameter, in thousandths; 1000 when it has none, 0 when it is
// unreadable.
int weight_of(std::string_view parameters) {
  // Searching for the parameter skips whatever stands before it, such as the space in "; q=0.8".
  const std::size_t q = parameters.find("q=");
  if (q == std::string_view::npos) return 1000;
  std::string_view v = parameters.substr(q + 2);
  // scale is the worth of the next decimal digit: 100, 10, 1, then 0, which ends the loop, so
  // digits past the third are ignored. "0.85" gives 0 + 800 + 50 = 850.
  int whole = 0, fraction = 0, scale = 100;
  std::size_t k = 0;
  // The whole digit may be missing: ".5" gives 500. A value that starts with anything else, such
  // as "2" or "x", leaves both parts at 0.
  if (k < v.size() && (v[k] == '0' || v[k] == '1')) whole = v[k++] - '0';
  if (k < v.size() && v[k] == '.') {
    for (++k; k < v.size() && v[k] >= '0' && v[k] <= '9' && scale > 0; ++k, scale /= 10)
      fraction += (v[k] - '0') * scale;
  }
  // "1.5" adds up to 1500; the cap keeps it from outranking an entry without a weight.
  const int w = whole * 1000 + fraction;
  return w > 1000 ? 1000 : w;
}

}  // namespace

std::string_view text_of(label l, page_language language) noexcept {
  // l must be a real label: count_ would index one past the last row.
  const label_text& t = labels[static_cast<std::size_t>(l)];
  return language == page_language::ja ? t.ja : t.en;
}

page_language preferred_language(std::string_view accept_language) noexcept {
  page_language best = page_language::ja;
  // Starting at 0 with a strict comparison below means that an entry of weight 0 is not chosen and
  // that the first of equal weights stays.
  int best_weight = 0;
  while (!accept_language.empty()) {
    const std::size_t comma = accept_language.find(',');
    std::string_view entry = accept_language.substr(0, comma);
    // The entry and its comma are dropped before anything can skip to the next round, so each
    // round shortens the header and the loop ends. Without a comma the entry was the whole rest.
    accept_language.remove_prefix(comma == std::string_view::npos ? accept_language.size()
                                                                  : comma + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    const std::size_t semicolon = entry.find(';');
    const std::string_view tag = entry.substr(0, semicolon);
    const int weight =
        semicolon == std::string_view::npos ? 1000 : weight_of(entry.substr(semicolon + 1));
    // The primary subtag: "ja", "ja-JP", "en-US"...
    const std::string_view primary = tag.substr(0, tag.find('-'));
    // Passes over empty entries, "*" and three-letter tags, and makes the two index reads below
    // valid.
    if (primary.size() != 2) continue;
    const char a = lower(primary[0]), b = lower(primary[1]);
    const bool ja = a == 'j' && b == 'a', en = a == 'e' && b == 'n';
    // With "en-US,ja;q=0.9", en-US sets the weight to 1000 and ja's 900 does not beat it, so
    // English is returned.
    if ((ja || en) && weight > best_weight) {
      best = ja ? page_language::ja : page_language::en;
      best_weight = weight;
    }
  }
  return best;
}

std::string_view language_tag(page_language language) noexcept {
  return language == page_language::ja ? "ja" : "en";
}

}  // namespace kelvra::archive_page
