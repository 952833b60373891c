#!/usr/bin/env bash
# The contract of "kelvra html": a thread log as one HTML document in UTF-8 (its title, one
# element per post, nothing from the file as markup), or the reason it is none with status 1;
# the bound on what it reads; the Recoll persistent-handler protocol of --recoll-execm.
#   tests/cli/kelvra_html_test.sh PATH_TO_KELVRA
set -u
kelvra=${1:?usage: kelvra_html_test.sh PATH_TO_KELVRA}
examples=$(cd "$(dirname "$0")/../../examples" && pwd)
source "$(dirname "$0")/../support/cli_test_support.sh"
# The text expected, lines and all (grep -F would take each line of it as a pattern of its own).
expect_in_out() { [[ $(<"$dir/out") == *"$1"* ]] || fail "no [$1] in the output of $2"; }
expect_not_in_out() { ! grep -qF -- "$1" "$dir/out" || fail "[$1] in the output of $2"; }

# The tags of the document, names only: exactly those the command writes itself.
expect_own_tags_only() {
  local odd
  odd=$(grep -o '<[^>]*>' "$dir/out" | sed -E 's/^<\/?([!A-Za-z0-9]+).*/\1/' | sort -u |
        grep -vxE '!DOCTYPE|html|head|meta|title|style|body|h1|div|p|span|br|a')
  [ -z "$odd" ] || fail "$1: tags that are not the document's own: $odd"
}

# Every id of the document its own, and every link to a post naming one of them.
expect_own_ids() {
  local twice missing
  twice=$(grep -o ' id="[^"]*"' "$dir/out" | sort | uniq -d)
  [ -z "$twice" ] || fail "$1: ids given twice: $twice"
  missing=$(comm -23 <(grep -o 'href="#[^"]*"' "$dir/out" | sed 's/^href="#//; s/"$//' | sort -u) \
                     <(grep -o ' id="[^"]*"' "$dir/out" | sed 's/^ id="//; s/"$//' | sort -u))
  [ -z "$missing" ] || fail "$1: links to no post: $missing"
}

# --- The examples: title, one element per post, text only -------------------------------------
# file, title, a word of a post body, the number of posts
while IFS='|' read -r file title word posts; do
  run 0 html "$examples/$file"
  expect_no_err
  [ "$(head -n 4 "$dir/out")" = '<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">' ] || fail "$file: document does not start with its charset: $(head -n 4 "$dir/out")"
  [ "$(grep -c '<title>' "$dir/out")" -eq 1 ] && expect_in_out "<title>$title</title>" "$file"
  expect_in_out "$word" "$file"
  [ "$(grep -c '<div class="post"' "$dir/out")" -eq "$posts" ] || fail "$file: not $posts posts"
  iconv -f UTF-8 -t UTF-8 "$dir/out" >/dev/null 2>&1 || fail "$file: output is not UTF-8"
  expect_own_tags_only "$file"
  expect_own_ids "$file"
done <<'EOF_CASES'
shift_jis_thread.dat|文字コードについて語るスレ|符号化方式|4
crlf_thread.dat|改行コードの実験スレ|メモ帳|2
euc_jp_thread.dat|過去ログ倉庫の整理スレ|文字化け|3
cp932_extensions_thread.dat|機種依存文字を語るスレ|①②③ ⅠⅡⅢ ㈱㈲ 髙橋さん|2
kako/1173938400.dat|落語好きが集まるスレ|寿限無|2
UPPER_CASE_EXTENSION.DAT|七夕の願い事スレ|織姫|2
EOF_CASES

# What 2ch stores as markup: <br> becomes a line break, its other tags go (a trip's </b><b>,
# anchors, <b>), references are decoded and the text escaped once.
run 0 html "$examples/shift_jis_thread.dat"
expect_in_out '<span class="name">名無しさん◆Trip12345</span>' "the trip"
expect_in_out '<p class="message"> <a href="#p2">&gt;&gt;2</a> <br>' "the anchor, our own link now"
expect_in_out '&lt;script&gt;alert(&quot;乗っ取り&quot;)&lt;/script&gt; <br>' "the quoted script"
expect_in_out ' 太字も効きません &amp; 安心です。 </p>' "the <b> tag"
expect_not_in_out '&amp;amp;' "shift_jis_thread.dat (escaped twice)"
run 0 html "$examples/cp932_extensions_thread.dat"
expect_in_out '&lt;i&gt;斜体&lt;/i&gt;にはなりません。 ♥ </p>' "references in cp932_extensions_thread.dat"

# Fields that try to escape their element; control characters; a NUL ends the text (behind
# the detector's first 256 bytes, where it would make the text look like UTF-16).
sjis_title='\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x58\x83\x8c\x83\x62\x83\x68'  # 日本語のスレッド
sjis_body='\x8d\xa1\x93\xfa\x82\xcd\x82\xa2\x82\xa2\x93\x56\x8b\x43\x82\xc5\x82\xb7\x82\xcb\x81\x42'  # 今日はいい天気ですね。
body4=$(printf "${sjis_body}%.0s" 1 2 3 4) body12=$(printf "${sjis_body}%.0s" 1 2 3 4 5 6 7 8 9 10 11 12)
printf "a</span><script><>&amp;lt;b&amp;gt;<>'\"<>${body4}\x01\x7f\ttab<> &lt;/title&gt;&lt;b&gt;${sjis_title} <br> \r\n\"><script>x</script><><>${body12}<><>\x00after<><><>gone\n" > "$dir/hostile.dat"
run 0 html "$dir/hostile.dat"
expect_in_out "<title>&lt;/title&gt;&lt;b&gt;日本語のスレッド</title>" "hostile.dat (the title)"
expect_in_out '<span class="name">a</span>' "hostile.dat (the name)"
expect_in_out '<span class="mail">&amp;lt;b&amp;gt;</span>' "hostile.dat (the mail)"
expect_in_out '<span class="date">&#39;&quot;</span>' "hostile.dat (the date)"
expect_in_out "  	tab</p>" "hostile.dat (control characters)"
expect_in_out '<span class="name">&quot;&gt;x</span>' "hostile.dat (the second name)"
expect_not_in_out 'after' "hostile.dat (the text after the NUL)"
expect_own_tags_only hostile.dat
expect_own_ids hostile.dat

# Quotes link to the posts of the log they name, in half- and full-width forms, ranges to
# their first post, lists entry by entry; a quote of a post the log lacks stays text.
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
{ sjis "名無し<><>2007/03/15<>本文<>引用のスレ"; printf '\n'
  for n in 2 3 4; do sjis "名無し<><>2007/03/15<>ポスト$n<>"; printf '\n'; done
  sjis "名無し<><>2007/03/15<>&gt;&gt;2 ＞＞３ >>2-4,3 >>9 ＞＞１，９，４<>"; printf '\n'; } > "$dir/quotes.dat"
run 0 html "$dir/quotes.dat"
expect_in_out '<p class="message"><a href="#p2">&gt;&gt;2</a> <a href="#p3">＞＞３</a> <a href="#p2">&gt;&gt;2-4</a>,<a href="#p3">3</a> &gt;&gt;9 <a href="#p1">＞＞１</a>，９，<a href="#p4">４</a></p>' quotes.dat
expect_own_tags_only quotes.dat
expect_own_ids quotes.dat

# したらば logs: seven fields, the title in the first line's sixth, the post's number its first
# field (numbers may skip), the ID after the date; a line of the other layout is still shown,
# numbered by its line. Where two posts have one number (the line of the other layout on line 3,
# a number given twice), the first is p3, the one quotes link to, and the others p3-2, p3-3.
euc() { printf '%s' "$1" | iconv -f UTF-8 -t EUC-JP; }
{ euc "1<>名無しさん<><>2010/05/05(水) 05:05:05<>したらばの蜃気楼<>したらば蜃気楼スレ<>abcd1234"; printf '\n'
  euc "3<>名無しさん<>sage<>2010/05/05(水) 05:10:00<>&gt;&gt;1 はい<><>efgh5678"; printf '\n'
  euc "壊れた行"; printf '\n'
  euc "3<>二度目<><>2010/05/05(水) 05:20:00<>&gt;&gt;3 同じ番号<><>ijkl9012"; printf '\n'; } > "$dir/shitaraba.dat"
run 0 html "$dir/shitaraba.dat"
expect_in_out '<title>したらば蜃気楼スレ</title>' shitaraba.dat
expect_in_out '<div class="post" id="p1">
<p class="head"><span class="number">1</span> <span class="name">名無しさん</span> <span class="mail"></span> <span class="date">2010/05/05(水) 05:05:05 ID:abcd1234</span></p>
<p class="message">したらばの蜃気楼</p>
</div>' shitaraba.dat
expect_in_out '<div class="post" id="p3">
<p class="head"><span class="number">3</span> <span class="name">名無しさん</span> <span class="mail">sage</span> <span class="date">2010/05/05(水) 05:10:00 ID:efgh5678</span></p>
<p class="message"><a href="#p1">&gt;&gt;1</a> はい</p>' shitaraba.dat
expect_in_out '<div class="post" id="p3-2">
<p class="head"><span class="number">3</span> <span class="name">壊れた行</span>' shitaraba.dat
expect_in_out '<div class="post" id="p3-3">
<p class="head"><span class="number">3</span> <span class="name">二度目</span>' shitaraba.dat
expect_in_out '<p class="message"><a href="#p3">&gt;&gt;3</a> 同じ番号</p>' shitaraba.dat
expect_not_in_out '&lt;&gt;' shitaraba.dat
expect_own_ids shitaraba.dat

# --- Refusals: no document, the reason, status 1 ----------------------------------------------
while IFS='|' read -r file reason; do
  run 1 html "$file"
  [ ! -s "$dir/out" ] || fail "$file: a document for a refused file"
  [ "$(cat "$dir/err")" = "kelvra: $file: $reason" ] || fail "$file: stderr [$(cat "$dir/err")], expected [$reason]"
done <<EOF_CASES
$examples/refused_utf8_thread.dat|not Shift_JIS or EUC-JP text (detected utf_8)
$examples/refused_ascii_thread.dat|not Shift_JIS or EUC-JP text (detected ascii)
$examples/refused_no_line_feed.dat|no line feed, so no first line
$examples/refused_no_title_separator.dat|no "<>" on the first line
$dir/missing.dat|No such file or directory
$examples|Is a directory
EOF_CASES

# The bound: 1,048,576 bytes are a log, one more is refused, and no more than that is read
# (a file of 4 GiB).
limit_file() {  # limit_file NAME SIZE: a valid Shift_JIS log of exactly SIZE bytes
  { printf "a<>b<>${sjis_body}<>${sjis_title}\n"; head -c "$2" /dev/zero | tr '\0' a; } | head -c $(($2 - 1)) > "$1"
  printf '\n' >> "$1"
}
limit_file "$dir/at_limit.dat" 1048576
limit_file "$dir/over_limit.dat" 1048577
truncate -s $((4 * 1024 * 1024 * 1024 + 1)) "$dir/huge.dat"
run 0 html "$dir/at_limit.dat"
expect_in_out "<title>日本語のスレッド</title>" at_limit.dat
for f in "$dir/over_limit.dat" "$dir/huge.dat"; do
  run 1 html "$f"
  [ "$(cat "$dir/err")" = "kelvra: $f: larger than 1048576 bytes" ] || fail "$f: stderr [$(cat "$dir/err")]"
done

# What is no regular file is refused unread, at once: a FIFO without a writer (whose open would
# wait for one), a FIFO with a writer, a device.
mkfifo "$dir/pipe.dat" "$dir/fed.dat"
timeout 10 cp "$examples/shift_jis_thread.dat" "$dir/fed.dat" 2>/dev/null &
writer=$!
for f in "$dir/pipe.dat" "$dir/fed.dat" /dev/zero; do
  timeout 10 "$kelvra" html "$f" >"$dir/out" 2>"$dir/err" </dev/null
  status=$?
  [ "$status" -eq 1 ] && [ "$(cat "$dir/err")" = "kelvra: $f: not a regular file" ] && [ ! -s "$dir/out" ] ||
    fail "html $f: status $status, stderr [$(cat "$dir/err")]"
done
kill "$writer" 2>/dev/null; wait "$writer" 2>/dev/null

# --- gzip-compressed logs ---------------------------------------------------------------------
# A file that starts with the gzip magic bytes is read as the log inside it, whatever its name;
# several members are one log, and zero bytes after the last one are padding, as gzip -d reads
# them (a zero, and more zeros than one read takes).
plain=$examples/shift_jis_thread.dat
"$kelvra" html "$plain" > "$dir/plain.html"
gzip -c "$plain" > "$dir/log.dat.gz"
cp "$dir/log.dat.gz" "$dir/compressed.dat"
head -c 300 "$plain" | gzip -c > "$dir/members.dat.gz"
tail -c +301 "$plain" | gzip -c >> "$dir/members.dat.gz"
{ cat "$dir/log.dat.gz"; head -c 1 /dev/zero; } > "$dir/padded.dat.gz"
{ cat "$dir/members.dat.gz"; head -c 100000 /dev/zero; } > "$dir/members_padded.dat.gz"
for f in log.dat.gz compressed.dat members.dat.gz padded.dat.gz members_padded.dat.gz; do
  gzip -t "$dir/$f" 2>/dev/null || fail "gzip -t refuses $f, a case it accepts here"
  run 0 html "$dir/$f"
  expect_no_err
  cmp -s "$dir/out" "$dir/plain.html" || fail "html $f: not the document of the log inside"
done
# The limit applies to the log inside: 1,048,576 bytes are a log, one more is refused.
gzip -c "$dir/at_limit.dat" > "$dir/at_limit.dat.gz"
gzip -c "$dir/over_limit.dat" > "$dir/over_limit.dat.gz"
run 0 html "$dir/at_limit.dat.gz"
expect_in_out "<title>日本語のスレッド</title>" at_limit.dat.gz
# A bomb: 256 MiB of zeros in 256 KiB of gzip, refused once the limit is passed, never held.
head -c $((256 * 1024 * 1024)) /dev/zero | gzip -c > "$dir/bomb.dat.gz"
measure_dir=$dir
. "$(dirname "$0")/kelvra_memory.sh"
for f in over_limit.dat.gz bomb.dat.gz; do
  measure timeout 10 "$kelvra" html "$dir/$f"
  [ "$measured_status" -eq 1 ] && [ "$(cat "$dir/err")" = "kelvra: $dir/$f: larger than 1048576 bytes" ] ||
    fail "html $f: status $measured_status, stderr [$(cat "$dir/err")]"
  expect_bounded "html $f"
done
# Damaged: cut short (inside the data, inside the trailer), a byte of the data changed, a wrong
# check value, a second member cut short, the magic bytes alone; after a member, bytes that
# start none, a member after padding, padding that is not all zeros (gzip -d ignores these three
# with a warning and status 2). Where gzip -t fails. Never half a document.
size=$(stat -c %s "$dir/log.dat.gz")
head -c $((size / 2)) "$dir/log.dat.gz" > "$dir/cut.dat.gz"
head -c $((size - 3)) "$dir/log.dat.gz" > "$dir/cut_trailer.dat.gz"
{ head -c 40 "$dir/log.dat.gz"; printf '\377\377\377\377'; tail -c +45 "$dir/log.dat.gz"; } > "$dir/corrupt.dat.gz"
{ head -c $((size - 8)) "$dir/log.dat.gz"; printf '\0\0\0\0'; tail -c 4 "$dir/log.dat.gz"; } > "$dir/bad_crc.dat.gz"
{ cat "$dir/log.dat.gz"; head -c $((size / 2)) "$dir/log.dat.gz"; } > "$dir/cut_member.dat.gz"
printf '\037\213' > "$dir/magic.dat.gz"
{ cat "$dir/log.dat.gz"; printf 'xyz'; } > "$dir/garbage.dat.gz"
{ cat "$dir/log.dat.gz"; head -c 8 /dev/zero; cat "$dir/log.dat.gz"; } > "$dir/member_after_padding.dat.gz"
{ cat "$dir/log.dat.gz"; head -c 70000 /dev/zero; printf 'x'; } > "$dir/garbage_after_padding.dat.gz"
for f in cut cut_trailer corrupt bad_crc cut_member magic garbage member_after_padding garbage_after_padding; do
  ! gzip -t "$dir/$f.dat.gz" 2>/dev/null || fail "gzip -t accepts $f.dat.gz, a case it refuses here"
  run 1 html "$dir/$f.dat.gz"
  [ "$(cat "$dir/err")" = "kelvra: $dir/$f.dat.gz: damaged gzip data" ] && [ ! -s "$dir/out" ] ||
    fail "html $f.dat.gz: stderr [$(cat "$dir/err")]"
done
# --- Hostile logs: linear time (the test's CTest timeout), bounded memory ---------------------
# Logs of the largest size that made the tag scan quadratic (unclosed tags, quotes that hop
# over each other's tags), that make the most posts (one character each) or the most
# references (ampersands). The document is written as it is made, so neither command holds it.
measure_dir=$dir
. "$(dirname "$0")/kelvra_memory.sh"
# AddressSanitizer keeps what is freed in a quarantine of 256 MiB, which half a million posts
# fill; what is measured is what the program holds.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS=$ASAN_OPTIONS:quarantine_size_mb=4
hostile_log() {  # hostile_log NAME UNIT: a Shift_JIS log of 1 MiB, its body UNIT repeated
  { printf "a<>b<>c<>d<>${sjis_title}\nn<>m<>d<>"; yes -- "$2" | tr -d '\n' | head -c 1048576; } | head -c 1048575 > "$dir/$1"
  printf '\n' >> "$dir/$1"
}
hostile_log unclosed.dat '<a'
hostile_log quotes.dat "<a\"<a'"
hostile_log ampersands.dat '&'
{ printf "a<>b<>c<>d<>${sjis_title}\n"; yes a | head -c 1048576; } | head -c 1048576 > "$dir/one_character_posts.dat"
for f in unclosed.dat quotes.dat ampersands.dat one_character_posts.dat; do
  measure "$kelvra" html "$dir/$f"
  [ "$measured_status" -eq 0 ] || fail "$f: html exited $measured_status ($(cat "$dir/err"))"
  expect_bounded "html $f"
  path=$dir/$f
  printf 'filename: %d\n%s\n' "${#path}" "$path" > "$dir/message"
  measure "$kelvra" html --recoll-execm < "$dir/message"
  [ "$measured_status" -eq 0 ] || fail "$f: --recoll-execm exited $measured_status ($(cat "$dir/err"))"
  expect_bounded "--recoll-execm $f"
done
run 0 html "$dir/one_character_posts.dat"
[ "$(grep -c '^<div class="post"' "$dir/out")" -eq "$(grep -c . "$dir/one_character_posts.dat")" ] ||
  fail "one_character_posts.dat: not one post per line"
run 0 html "$dir/unclosed.dat"
grep -qF '<p class="message">&lt;a&lt;a&lt;a' "$dir/out" || fail "unclosed.dat: the unclosed tags are not text"

# --- Usage ------------------------------------------------------------------------------------
for args in "html" "html a.dat b.dat" "html --bogus a.dat" "html --recoll-execm a.dat"; do
  run 2 $args
  [ ! -s "$dir/out" ] || fail "kelvra $args: unexpected stdout"
  grep -q '^usage: kelvra' "$dir/err" || fail "kelvra $args: no usage on stderr"
done
run 0 html --help
grep -q 'html FILE' "$dir/out" || fail "html --help: no usage on stdout"

# --- The persistent handler -------------------------------------------------------------------
# field NAME VALUE: one field of a message.
field() { printf '%s: %d\n%s' "$1" "${#2}" "$2"; }
good=$examples/kako/1173938400.dat
bad=$examples/refused_no_line_feed.dat
{
  field filename "$good"; field dflincs UTF-8; field mimetype application/x-2ch-dat; echo
  field filename ""; echo
  field Filename "$bad"; echo
} > "$dir/messages"
LC_ALL=C "$kelvra" html --recoll-execm <"$dir/messages" >"$dir/out" 2>"$dir/err"
status=$?
[ "$status" -eq 0 ] || fail "--recoll-execm exited $status"
"$kelvra" html "$good" > "$dir/document"
{
  printf 'Document: %d\n' "$(wc -c < "$dir/document")"; cat "$dir/document"
  printf 'Mimetype: 9\ntext/html'; printf 'Eofnext: 0\n\n'
  printf 'Eofnow: 0\n\n'
  printf 'Fileerror: 0\n\n'
} > "$dir/expected"
cmp -s "$dir/out" "$dir/expected" || fail "--recoll-execm answers differ: $(diff <(cat -A "$dir/out") <(cat -A "$dir/expected") | head)"
[ "$(cat "$dir/err")" = "kelvra: $bad: no line feed, so no first line" ] || fail "--recoll-execm stderr [$(cat "$dir/err")]"

# The handler reads files as html does: a gzip-compressed log as the log inside, a FIFO without
# a writer refused at once.
{ field filename "$dir/log.dat.gz"; echo; field filename "$dir/pipe.dat"; echo; } > "$dir/messages"
timeout 10 "$kelvra" html --recoll-execm <"$dir/messages" >"$dir/out" 2>"$dir/err"
status=$?
{
  printf 'Document: %d\n' "$(wc -c < "$dir/plain.html")"; cat "$dir/plain.html"
  printf 'Mimetype: 9\ntext/html'; printf 'Eofnext: 0\n\n'
  printf 'Fileerror: 0\n\n'
} > "$dir/expected"
[ "$status" -eq 0 ] && cmp -s "$dir/out" "$dir/expected" && [ "$(cat "$dir/err")" = "kelvra: $dir/pipe.dat: not a regular file" ] ||
  fail "--recoll-execm on a gzip-compressed log and a FIFO: status $status, stderr [$(cat "$dir/err")]"

# A message that breaks the protocol ends the handler with status 1 and the reason.
while IFS='|' read -r what input; do
  printf "$input" | "$kelvra" html --recoll-execm >"$dir/out" 2>"$dir/err"
  status=$?
  [ "$status" -eq 1 ] && grep -q '^kelvra: standard input: ' "$dir/err" || fail "--recoll-execm, $what: status $status, stderr [$(cat "$dir/err")]"
done <<EOF_CASES
no size|filename\n\n
a size that is no number|filename: 1x\nab\n
a field cut short|filename: 10\nabc
a message cut short|filename: 3\nabc
a field too large|filename: 99999999\n
more fields than a message may have|$(for k in $(seq 65); do printf 'f%d: 0\\n' "$k"; done)\n
EOF_CASES
# As many fields as a message may have are answered.
{ for k in $(seq 63); do printf 'f%d: 0\n' "$k"; done; field filename "$good"; echo; } |
  "$kelvra" html --recoll-execm >"$dir/out" 2>"$dir/err" || fail "--recoll-execm, 64 fields: exited $?"
grep -q '^Document: ' "$dir/out" || fail "--recoll-execm, 64 fields: no document"

finish "kelvra html"
