#!/usr/bin/env bash
# kelvra archive's contract: index and search on examples/, their output, exit statuses and
# messages, the database's default place, files that are no archive; runs killed at chosen logs
# (KELVRA_ARCHIVE_TEST_STOP) and then completed give the answers of a clean run; a search
# answers while a run is paused inside a transaction.
#   kelvra_archive_test.sh KELVRA
kelvra=${1:?usage: kelvra_archive_test.sh KELVRA}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/../support/cli_test_support.sh"
examples=$root/examples
db=$dir/archive.sqlite

# Indexing examples/: one summary line on standard output, each refused file on standard error,
# status 1 because four are refused.
run 1 archive index --db "$db" "$examples"
[ "$(wc -l < "$dir/out")" -eq 1 ] || fail "index printed more than its summary: $(cat "$dir/out")"
grep -q '^12 logs .* 12 read, 0 unchanged, 0 removed, 4 refused' "$dir/out" || fail "index summary: $(cat "$dir/out")"
[ "$(grep -c '^kelvra: .*/refused_.*: ' "$dir/err")" -eq 4 ] || fail "refusals: $(cat "$dir/err")"
# A second run reads nothing and lists the refusals again.
run 1 archive index --db "$db" "$examples"
grep -q ' 0 read, 12 unchanged' "$dir/out" || fail "second run: $(cat "$dir/out")"
[ "$(grep -c '^kelvra: .*/refused_' "$dir/err")" -eq 4 ] || fail "refusals on the second run"

# Searching: a line per post, newest first; with --json the documented keys.
run 0 archive search --db "$db" 文字
[ "$(head -1 "$dir/out")" = "examples/cp932_extensions_thread #1 2008/01/10(木) 10:00:00 ID:Ext932ab ﾊﾝｶｸさん 「機種依存文字を語るスレ」 機種依存[文字]の一覧です。 ①②③ ⅠⅡⅢ ㈱㈲ 髙橋さん" ] ||
  fail "first line of 文字: $(head -1 "$dir/out")"
grep -q 'shift_jis_thread #1 ' "$dir/out" || fail "文字 misses shift_jis_thread #1"
expect_no_err
run 0 archive search --db "$db" --json ﾓｼﾞ OR 文字
python3 - "$dir/out" "$examples" <<'PY' || fail "JSON of search"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
assert lines, "no lines"
for line in lines:
    p = json.loads(line)
    for key in ("path", "board", "title", "number", "name", "date", "id", "snippet", "marks"):
        assert key in p, key
    assert p["path"].startswith(sys.argv[2] + "/"), p["path"]
    for start, end in p["marks"]:
        assert p["snippet"][start:end] == "文字", p
PY
run 1 archive search --db "$db" 存在しない語
[ ! -s "$dir/out" ] || fail "output without results"
run 2 archive search --db "$db" '"文字'
grep -q '^kelvra: bad query: .*quote' "$dir/err" || fail "bad query message: $(cat "$dir/err")"
# A query may start with "-" after "--", and an excluded term may follow a term.
run 0 archive search --db "$db" -- -化け 文字
grep -q '化け' "$dir/out" && fail "-化け kept a post with 化け"
run 0 archive search --db "$db" 文字 -化け
run 2 archive search --db "$db"
run 2 archive search --db "$dir/none.sqlite" 文字
grep -q 'no archive there yet' "$dir/err" || fail "missing archive: $(cat "$dir/err")"

# The database's default place: the user's data folder.
XDG_DATA_HOME=$dir/data "$kelvra" archive index "$examples" >/dev/null 2>&1
[ -f "$dir/data/kelvra/archive.sqlite" ] || fail "no archive under XDG_DATA_HOME"
XDG_DATA_HOME=$dir/data "$kelvra" archive search 文字 >/dev/null || fail "search in the default archive"

# A file that is no archive stops both commands with status 2 and stays as it was.
printf 'no database at all, but a file of text that someone keeps here\n' > "$dir/foreign"
cp "$dir/foreign" "$dir/foreign.before"
run 2 archive index --db "$dir/foreign" "$examples"
grep -q 'not an archive of kelvra' "$dir/err" || fail "foreign file message: $(cat "$dir/err")"
run 2 archive search --db "$dir/foreign" 文字
cmp -s "$dir/foreign" "$dir/foreign.before" || fail "the foreign file changed"

# Runs killed at chosen logs, then completed, answer as a clean run does.
"$root/bench/make_archive" "$dir/gen" 40 >/dev/null
logs=$dir/gen/logs
queries=(富士山 "寿司 ラーメン" w "board:news 温泉" "title:天気 OR title:映画" "after:2007-06-01 before:2007-06-10 桜")
answers() {
  for q in "${queries[@]}"; do "$kelvra" archive search --db "$1" --json -- $q; done
}
"$kelvra" archive index --db "$dir/clean.sqlite" "$logs" >/dev/null || fail "clean run"
answers "$dir/clean.sqlite" > "$dir/clean.txt"
[ "$(wc -l < "$dir/clean.txt")" -gt 100 ] || fail "too few answers to compare: $(wc -l < "$dir/clean.txt")"
for stops in kill-in-log:1 kill-in-log:17 kill-after-log:1 kill-after-log:23 "kill-in-log:9 kill-after-log:5 kill-in-log:30"; do
  rm -f "$dir/killed.sqlite"*
  for stop in $stops; do
    KELVRA_ARCHIVE_TEST_STOP=$stop "$kelvra" archive index --db "$dir/killed.sqlite" "$logs" >/dev/null 2>&1
    status=$?
    [ "$status" -eq 137 ] || fail "$stop: the run was not killed (status $status)"
  done
  "$kelvra" archive index --db "$dir/killed.sqlite" "$logs" > "$dir/out" || fail "$stops: the run after failed"
  answers "$dir/killed.sqlite" > "$dir/killed.txt"
  cmp -s "$dir/clean.txt" "$dir/killed.txt" || fail "$stops: answers differ from a clean run"
  # Nothing is left to write once it is complete.
  "$kelvra" archive index --db "$dir/killed.sqlite" "$logs" | grep -q ' 0 read, 40 unchanged' || fail "$stops: third run read logs"
done

# A search answers while a run is paused with a log written and not committed, and does not
# see that log; once the run goes on, it does.
cp "$dir/clean.sqlite" "$dir/paused.sqlite"
printf '%s\n' '名無しさん<><>2007/05/05(土) 05:05:05 ID:Paused1<> 一時停止中の新しい書き込み <>停止のスレ' |
  iconv -f UTF-8 -t CP932 > "$logs/2ch/news/1999999999.dat"
KELVRA_ARCHIVE_TEST_STOP=pause-in-log:1 "$kelvra" archive index --db "$dir/paused.sqlite" "$logs" > "$dir/paused.out" 2>&1 &
pid=$!
wait_until_stopped "$pid"
run 1 archive search --db "$dir/paused.sqlite" 一時停止中
run 0 archive search --db "$dir/paused.sqlite" 富士山
kill -CONT "$pid"
wait "$pid" || fail "the paused run failed: $(cat "$dir/paused.out")"
run 0 archive search --db "$dir/paused.sqlite" 一時停止中
grep -q 'news/1999999999 #1 .*ID:Paused1' "$dir/out" || fail "after the run: $(cat "$dir/out")"

finish kelvra_archive_test
