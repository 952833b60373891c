#!/usr/bin/env bash
# kelvra archive serve on the loopback: the pages and their refusals over HTTP, the page
# in headless Chromium (a search, a result followed to its post, a quote's pop-up on focus and
# on hover, a poster's posts by ID), a bounded load of concurrent clients mixed with hostile
# requests, and a file that is no archive.
#   kelvra_archive_page_test.sh KELVRA
kelvra=${1:?usage: kelvra_archive_page_test.sh KELVRA}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/../support/cli_test_support.sh"
command -v chromium >/dev/null || { echo "FAIL: chromium not found (scripts/setup installs it)" >&2; exit 1; }
export HOME=$dir/home
mkdir -p "$HOME" "$dir/logs/2ch/news"
cp "$root/examples/euc_jp_thread.dat" "$root/examples/shift_jis_thread.dat" "$dir/logs/2ch/news/"
# Markup a log holds must stay text of the page.
printf '%s\n' '名無し<><>2007/03/15 ID:Ho+st/1<>&lt;script&gt;alert(1)&lt;/script&gt;&lt;img src=x onerror=alert(2)&gt; 罠<>&lt;b&gt;罠のスレ' |
  iconv -f UTF-8 -t CP932 > "$dir/logs/2ch/news/1234567890.dat"
db=$dir/archive.sqlite
"$kelvra" archive index --db "$db" "$dir/logs" >/dev/null || fail "index"

"$kelvra" archive serve --db "$db" --port 0 > "$dir/serve.out" 2> "$dir/serve.err" &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 100); do grep -q 'http://' "$dir/serve.out" && break; sleep 0.1; done
base=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$dir/serve.out")
[ -n "$base" ] || { fail "serve printed no address: $(cat "$dir/serve.out" "$dir/serve.err")"; finish kelvra_archive_page_test; }

# status PATH EXPECTED [ACCEPT_LANGUAGE]: the status of a GET, the page in $dir/page.
status() {
  local got
  got=$(python3 - "$base$1" "${3:-en}" "$dir/page" <<'PY'
import sys, urllib.error, urllib.request
url, language, page = sys.argv[1:]
request = urllib.request.Request(url, headers={"Accept-Language": language})
try:
    with urllib.request.urlopen(request, timeout=60) as r:
        status, body = r.status, r.read()
except urllib.error.HTTPError as e:
    status, body = e.code, e.read()
open(page, "wb").write(body)
print(status)
PY
)
  [ "$got" = "$2" ] || fail "GET $1: $got, expected $2"
}
long=$(printf 'a%.0s' $(seq 1001))
status "/" 200
status "/search?q=%E4%BA%86%E8%A7%A3" 200
grep -q 'href="/thread/[0-9]*#p3"' "$dir/page" || fail "search 了解: no link to #p3"
grep -q '<mark>了解</mark>' "$dir/page" || fail "search 了解: no mark"
status "/search?q=%E7%BD%A0" 200
grep -q '<script>alert' "$dir/page" && fail "a log's markup became markup"
grep -q '&lt;img src=x onerror=alert(2)&gt; <mark>罠</mark>' "$dir/page" || fail "a log's markup is not shown as text"
grep -q '<img' "$dir/page" && fail "a log's img became an element"
grep -q '>&lt;b&gt;罠のスレ</a>' "$dir/page" || fail "a title's markup is not shown as text"
# An ID with + and / goes to its posts and back.
grep -q 'href="/id?id=Ho%2Bst%2F1">ID:Ho+st/1</a>' "$dir/page" || fail "the ID's link: $(grep -o 'href="/id[^"]*"' "$dir/page")"
status "/id?id=Ho%2Bst%2F1" 200
grep -q '罠' "$dir/page" || fail "the posts of ID Ho+st/1"
status "/search?q=$long" 400
grep -q 'longer than 1000 characters' "$dir/page" || fail "long query: no reason"
status "/search?q=%FF%FE" 400
status "/search?q=%22abc" 400
grep -q 'not closed' "$dir/page" || fail "bad query: no reason"
status "/search?q=a&page=0" 400
status "/search?q=a&page=abc" 400
status "/search?q=a&page=99999999999" 400
status "/thread/999999" 404
status "/thread/abc" 404
status "/day?d=2007-02-30" 400
status "/../../etc/passwd" 404
status "/boards" 200 "ja,en;q=0.5"
grep -q '<html lang="ja">' "$dir/page" || fail "Accept-Language ja: not Japanese"
grep -q '板一覧' "$dir/page" || fail "Japanese labels"
status "/boards" 200 "en-US,en;q=0.9,ja;q=0.8"
grep -q '<html lang="en">' "$dir/page" || fail "Accept-Language en: not English"
status "/board?b=news" 200
status "/days" 200
status "/day?d=2007-04-01" 200
grep -q '#p3"' "$dir/page" || fail "the day's posts"

# In Chromium: search, follow the result, the quote's pop-up, the poster's posts.
cdp() { timeout 120 python3 "$here/cdp_page.py" "$dir/profile" "$1"; }
status "/search?q=%E4%BA%86%E8%A7%A3" 200
thread=$(grep -o '/thread/[0-9]*#p3' "$dir/page" | head -1)
cdp '[["open", "'"$base"'/search?q=%E4%BA%86%E8%A7%A3"],
      ["eval", "document.querySelector(\".result a\").getAttribute(\"href\")"],
      ["eval", "document.querySelector(\".result mark\").textContent"],
      ["open", "'"$base$thread"'"],
      ["eval", "location.hash + \" \" + !!document.getElementById(\"p3\")"],
      ["eval", "document.querySelector(\"#p3 a.quote\").getAttribute(\"href\")"],
      ["eval", "document.querySelector(\"#p3 a.quote\").focus(); document.querySelector(\".popup\") ? document.querySelector(\".popup\").textContent : null"],
      ["eval", "document.querySelector(\"#p3 a.quote\").blur(); document.querySelectorAll(\".popup\").length"],
      ["hover", "#p3 a.quote"],
      ["eval", "document.querySelector(\".popup\") ? document.querySelector(\".popup\").textContent : null"],
      ["eval", "document.querySelector(\"#p2 .replies a\").getAttribute(\"href\")"],
      ["eval", "document.querySelector(\"#p3 a.id\").getAttribute(\"href\")"]]' > "$dir/cdp.out" 2> "$dir/cdp.err" ||
  fail "chromium: $(tail -3 "$dir/cdp.err")"
python3 - "$dir/cdp.out" "$thread" <<'PY' || fail "the page in Chromium: $(cat "$dir/cdp.out")"
import json, sys
values = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert values[0] == sys.argv[2], values[0]
assert values[1] == "了解", values[1]
assert values[2] == "#p3 true", values[2]
assert values[3] == "#p2", values[3]
assert values[4] and "文字化けに気をつけて" in values[4], values[4]   # post 2, popped up on focus
assert values[5] == 0, values[5]                                      # gone on blur
assert values[6] and "文字化けに気をつけて" in values[6], values[6]   # and on hover
assert values[7] == "#p3", values[7]                                  # post 2's replies
assert values[8].startswith("/id?id="), values[8]
PY
id_page=$(sed -n 9p "$dir/cdp.out" | tr -d '"')
status "$id_page" 200
grep -q '#p3"' "$dir/page" || fail "the poster's posts by ID"

# A bounded load: 32 clients at once, 640 requests of every kind, hostile ones among them; every
# answer is the status its request must get.
python3 - "$base" "$thread" <<'PY' || fail "load test"
import concurrent.futures, sys, urllib.error, urllib.request
base, thread = sys.argv[1], sys.argv[2]
requests = [("/search?q=%E6%96%87%E5%AD%97", 200), ("/search?q=%E3%81%AE&page=2", 200),
            (thread.split("#")[0], 200), ("/boards", 200), ("/days", 200),
            ("/search?q=" + "x" * 1001, 400), ("/search?q=%C0%AF", 400), ("/search?q=a&page=-1", 400),
            ("/thread/0", 404), ("/%2e%2e/%2e%2e/etc/passwd", 404)] * 64
def get(item):
    path, expected = item
    try:
        with urllib.request.urlopen(base + path, timeout=30) as r:
            r.read()
            return path, r.status, expected
    except urllib.error.HTTPError as e:
        return path, e.code, expected
with concurrent.futures.ThreadPoolExecutor(32) as pool:
    wrong = [r for r in pool.map(get, requests) if r[1] != r[2]]
assert not wrong, wrong[:5]
PY
kill -0 "$server" 2>/dev/null || fail "the server ended under load"

# A file that is no archive: status 2, left as it is.
printf 'not a database\n' > "$dir/foreign"
"$kelvra" archive serve --db "$dir/foreign" --port 0 > /dev/null 2> "$dir/err"
[ $? -eq 2 ] || fail "serve on a foreign file: not status 2"
grep -q 'not an archive of kelvra' "$dir/err" || fail "serve on a foreign file: $(cat "$dir/err")"
[ "$(cat "$dir/foreign")" = "not a database" ] || fail "the foreign file changed"

finish kelvra_archive_page_test
