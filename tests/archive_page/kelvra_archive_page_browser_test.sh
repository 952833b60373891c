#!/usr/bin/env bash
# The archive's site in headless Chromium (archive_page_browser_check.py): a search, a result
# followed to its post, a quote's pop-up on hover and on focus, a poster's posts, languages, no
# script. Chromium runs with a home and profile of its own under WORK_DIR (the build tree).
#   kelvra_archive_page_browser_test.sh PATH_TO_KELVRA WORK_DIR [--screenshots DIR]
set -u
kelvra=${1:?usage: kelvra_archive_page_browser_test.sh PATH_TO_KELVRA WORK_DIR}
work=${2:?usage: kelvra_archive_page_browser_test.sh PATH_TO_KELVRA WORK_DIR}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/cli_test_support.sh"
source "$here/serve_support.sh"
command -v chromium >/dev/null || { echo "FAIL: chromium not found (scripts/setup installs it)" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

# Two threads of board news: quotes among three posts, and a poster (Poster77) in both.
sjis() { iconv -f UTF-8 -t CP932; }
mkdir -p "$dir/logs/news"
sjis > "$dir/logs/news/1300000001.dat" <<'EOF_LOG'
名無しさん<><>2007/06/02(土) 10:00:00 ID:Poster77<> 最初の書き込み 検索語テスト <>ポップアップのスレ
名無しさん<><>2007/06/02(土) 11:00:00 ID:Other001<> &gt;&gt;1 返信です <>
名無しさん<><>2007/06/02(土) 12:00:00 ID:Poster77<> &gt;&gt;2 さらに返信 検索語テスト <>
EOF_LOG
sjis > "$dir/logs/news/1300000002.dat" <<'EOF_LOG'
名無しさん<><>2007/06/03(日) 09:00:00 ID:Poster77<> 別スレでも検索語テスト <>別のスレ
EOF_LOG
"$kelvra" archive index --db "$dir/a.sqlite" "$dir/logs" > /dev/null || fail "index"
start_server "$dir/a.sqlite" || exit 1
python3 "$here/archive_page_browser_check.py" "$address" "$work" "$@" || fail "the site in a browser"
stop_server
finish kelvra_archive_page_browser_test
