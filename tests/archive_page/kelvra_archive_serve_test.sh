#!/usr/bin/env bash
# kelvra archive serve's contract on the loopback: it prints its address and answers; a taken
# port, a bad port and a database file that is no archive stop it with status 2 and a message
# (the file left as it is); hostile requests get 4xx pages and leave it answering; a bounded load
# of concurrent clients is answered in full; it answers while an index run is paused inside a
# log's transaction (and sees that log once the run is done); a SIGTERM ends it with status 0.
#   kelvra_archive_serve_test.sh PATH_TO_KELVRA
set -u
kelvra=${1:?usage: kelvra_archive_serve_test.sh PATH_TO_KELVRA}
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/../../examples" && pwd)
source "$here/../support/cli_test_support.sh"
source "$here/serve_support.sh"

"$kelvra" archive index --db "$dir/a.sqlite" "$examples" >/dev/null 2>&1
[ -s "$dir/a.sqlite" ] || fail "no archive made"

# Files that are no archive, and no file at all.
printf 'not a database at all\n' > "$dir/foreign.sqlite"
python3 -c "import sqlite3; c = sqlite3.connect('$dir/other.sqlite'); c.execute('create table t(x)'); c.commit()"
for db in foreign other; do
  cp "$dir/$db.sqlite" "$dir/$db.before"
  run 2 archive serve --db "$dir/$db.sqlite" --port 0
  grep -q "$db.sqlite" "$dir/err" || fail "$db: the message names no file: $(cat "$dir/err")"
  [ ! -s "$dir/out" ] || fail "$db: an address was printed"
  cmp -s "$dir/$db.sqlite" "$dir/$db.before" || fail "$db: the file was changed"
done
run 2 archive serve --db "$dir/missing.sqlite" --port 0
[ ! -e "$dir/missing.sqlite" ] || fail "serve made a database"
for bad in 65536 -1 abc ""; do
  run 2 archive serve --db "$dir/a.sqlite" --port "$bad"
done
run 2 archive serve --db "$dir/a.sqlite" --port 0 extra

start_server "$dir/a.sqlite" || exit 1
case $address in
  http://127.0.0.1:[0-9]*/) ;;
  *) fail "the address printed is $address" ;;
esac
[ "$(curl -s -m 30 -o /dev/null -w '%{http_code}' "$address")" = 200 ] || fail "the home page does not answer"
curl -s -m 30 "${address}search?q=%E6%96%87%E5%AD%97" | grep -q '<mark>文字</mark>' || fail "no results for 文字"

# The port it holds is taken for a second server.
port=${address##*:}
port=${port%/}
# (Bounded: a second server that did listen would serve until killed.)
timeout 60 "$kelvra" archive serve --db "$dir/a.sqlite" --port "$port" > "$dir/out" 2> "$dir/err"
taken=$?
[ "$taken" -eq 2 ] || fail "taken port: exit status $taken"
grep -q "cannot listen on 127.0.0.1 port $port" "$dir/err" || fail "taken port: $(cat "$dir/err")"

python3 "$here/hostile_requests.py" "$address" || fail "hostile requests"
thread=$(curl -s -m 30 "${address}search?q=%E6%96%87%E5%AD%97" | grep -o 'href="/thread/[0-9]*' | head -n 1)
thread=${thread#href=\"}
python3 "$here/../support/http_load.py" "$address" 64 10 / "/search?q=%E6%96%87%E5%AD%97" \
  "/search?q=id%3AKel1vraA" "$thread" /days > "$dir/load" || fail "load: $(cat "$dir/load")"
python3 "$here/../support/http_load.py" --keep-alive "$address" 32 20 "/search?q=%E3%81%82" "$thread" \
  > "$dir/load" || fail "load kept alive: $(cat "$dir/load")"

# An index run paused with a new log written and not committed: the site answers, without it;
# once the run is done, with it.
logs=$dir/logs
mkdir -p "$logs/news"
cp "$examples/shift_jis_thread.dat" "$logs/news/1000000001.dat"
printf '%s\n' '名無しさん<><>2007/05/05(土) 05:05:05 ID:Paused1<> 一時停止中の新しい書き込み <>停止のスレ' |
  iconv -f UTF-8 -t CP932 > "$logs/news/1999999999.dat"
KELVRA_ARCHIVE_TEST_STOP=pause-in-log:2 "$kelvra" archive index --db "$dir/a.sqlite" "$logs" > "$dir/paused.out" 2>&1 &
pid=$!
wait_until_stopped "$pid"
paused_query="${address}search?q=%E4%B8%80%E6%99%82%E5%81%9C%E6%AD%A2%E4%B8%AD"
[ "$(curl -s -m 30 -o "$dir/paused.html" -w '%{http_code}' "$paused_query")" = 200 ] ||
  fail "no answer while the run is paused"
grep -q 'class="result"' "$dir/paused.html" && fail "the paused run's log was seen"
[ "$(curl -s -m 30 -o /dev/null -w '%{http_code}' "$address")" = 200 ] || fail "no home page while paused"
kill -CONT "$pid"
wait "$pid" || fail "the paused run failed: $(cat "$dir/paused.out")"
curl -s -m 30 "$paused_query" | grep -q 'ID:<a href="/search?q=id%3APaused1">Paused1' ||
  fail "after the run the site does not find its log"

stop_server
[ "$server_status" -eq 0 ] || fail "SIGTERM: exit status $server_status"
finish kelvra_archive_serve_test
