#!/usr/bin/env bash
# The contract of "kelvra index": one JSON object per line per file, either the six properties of
# the event or the refusal with its description and HRESULT; exit status 0 (all indexed), 1 (a
# file refused) or 2 (usage).
#   tests/kelvra_index_test.sh PATH_TO_KELVRA
set -u
kelvra=${1:?usage: kelvra_index_test.sh PATH_TO_KELVRA}
source "$(dirname "$0")/cli_test_support.sh"

# expect_out EXPECTED: standard output, with each "last_modified_time" number replaced by T.
expect_out() {
  local got
  got=$(sed -E 's/"last_modified_time": [0-9.e+-]+/"last_modified_time": T/g' "$dir/out")
  [ "$got" = "$1" ] || fail "stdout was
[$got]
expected
[$1]"
}

# Japanese fragments: 名無しさん, 今日はいい天気ですね。, 日本語のスレッド.
sjis_name='\x96\xbc\x96\xb3\x82\xb5\x82\xb3\x82\xf1'
sjis_body='\x8d\xa1\x93\xfa\x82\xcd\x82\xa2\x82\xa2\x93\x56\x8b\x43\x82\xc5\x82\xb7\x82\xcb\x81\x42'
sjis_title='\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x58\x83\x8c\x83\x62\x83\x68'
euc_name='\xcc\xbe\xcc\xb5\xa4\xb7\xa4\xb5\xa4\xf3'
euc_body='\xba\xa3\xc6\xfc\xa4\xcf\xa4\xa4\xa4\xa4\xc5\xb7\xb5\xa4\xa4\xc7\xa4\xb9\xa4\xcd\xa1\xa3'
euc_title='\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xb9\xa5\xec\xa5\xc3\xa5\xc9'
name='名無しさん' body='今日はいい天気ですね。' title='日本語のスレッド'

cd "$dir"
printf "${sjis_name}<>sage<>${sjis_body}<>${sjis_title}\n${sjis_body}\n" > sjis.dat
printf "${euc_name}<>sage<>${euc_body}<>${euc_title}\n${euc_body}\n" > euc.dat
printf "${sjis_name}<>sage<>${sjis_body}<>${sjis_title}\r\n${sjis_body}\r\n" > crlf.dat
# Quotes, a backslash and control characters in the text; a NUL (beyond the detector's first
# 256 bytes) ends the content, not the first line.
body12=$(printf "${sjis_body}%.0s" 1 2 3 4 5 6 7 8 9 10 11 12)
printf "${sjis_name}<>\"q\"\\\\\t\x01<>${sjis_body}<>${sjis_title}\n${body12}\x00${sjis_body}\n" > escapes.dat
printf "${sjis_name}<>${body12}\x00<>${sjis_title}\n" > nul_first_line.dat
printf 'name<>mail<>body<>title\nbody\n' > ascii.dat
printf '\xe5\x90\x8d\xe7\x84\xa1<>\xe6\x9c\xac\xe6\x96\x87<>\xe6\x97\xa5\xe6\x9c\xac\n' > utf8.dat
: > empty.dat
printf "${sjis_name}<>${sjis_body}<>${sjis_title}" > one_line.dat
printf "${sjis_name} ${sjis_body}\n${sjis_name}<>${sjis_title}\n" > late_separator.dat
printf "${sjis_name}<>${sjis_body}<>\n${sjis_body}\n" > empty_title.dat

body12_text=$(printf "${body}%.0s" 1 2 3 4 5 6 7 8 9 10 11 12)
sjis_size=$(wc -c < sjis.dat) euc_size=$(wc -c < euc.dat) crlf_size=$(wc -c < crlf.dat)

# --- Indexed files: the six properties in order, and exit status 0 ---------------------------
run 0 index sjis.dat euc.dat crlf.dat empty_title.dat
expect_no_err
expect_out "{\"uri\": \"sjis.dat\", \"last_modified_time\": T, \"format\": \"text/plain\", \"native_size\": $sjis_size, \"content\": \"${name}<>sage<>${body}<>${title}\\u000A${body}\\u000A\", \"title\": \"${title}\"}
{\"uri\": \"euc.dat\", \"last_modified_time\": T, \"format\": \"text/plain\", \"native_size\": $euc_size, \"content\": \"${name}<>sage<>${body}<>${title}\\u000A${body}\\u000A\", \"title\": \"${title}\"}
{\"uri\": \"crlf.dat\", \"last_modified_time\": T, \"format\": \"text/plain\", \"native_size\": $crlf_size, \"content\": \"${name}<>sage<>${body}<>${title}\\u000D\\u000A${body}\\u000D\\u000A\", \"title\": \"${title}\\u000D\"}
{\"uri\": \"empty_title.dat\", \"last_modified_time\": T, \"format\": \"text/plain\", \"native_size\": $(wc -c < empty_title.dat), \"content\": \"${name}<>${body}<>\\u000A${body}\\u000A\", \"title\": \"\"}"

run 0 index escapes.dat nul_first_line.dat
expect_out "{\"uri\": \"escapes.dat\", \"last_modified_time\": T, \"format\": \"text/plain\", \"native_size\": $(wc -c < escapes.dat), \"content\": \"${name}<>\\\"q\\\"\\\\\\u0009\\u0001<>${body}<>${title}\\u000A${body12_text}\", \"title\": \"${title}\"}
{\"uri\": \"nul_first_line.dat\", \"last_modified_time\": T, \"format\": \"text/plain\", \"native_size\": $(wc -c < nul_first_line.dat), \"content\": \"${name}<>${body12_text}\", \"title\": \"${title}\"}"

# A name that is not UTF-8 keeps its bytes in uri: each stray byte as the lone surrogate
# U+DC80 + byte, which Python's os.fsencode turns back into the name.
sjis_named=$(printf 'sjis_\x93\xfa.dat')
cp sjis.dat "$sjis_named"
run 0 index "$sjis_named"
grep -q '^{"uri": "sjis_\\uDC93\\uDCFA\.dat", ' out || fail "uri of a Shift_JIS name: $(head -c 80 out)"
if command -v python3 >/dev/null; then
  python3 -c 'import json, os, sys; sys.exit(os.fsencode(json.loads(open("out").readline())["uri"]) != os.fsencode(sys.argv[1]))' \
    "$sjis_named" || fail "uri does not name the file again: $(head -c 80 out)"
fi
rm "$sjis_named"

# The uri is the name exactly as given.
run 0 index "./sjis.dat" "$dir//euc.dat"
grep -q '^{"uri": "\./sjis\.dat", ' out || fail "uri ./sjis.dat not kept as given: $(cat out)"
grep -qF "{\"uri\": \"$dir//euc.dat\", " out || fail "uri $dir//euc.dat not kept as given: $(cat out)"

# last_modified_time: the modification time (what Wine reports as the creation time) as an OLE
# Automation date, to the last bit as SystemTimeToVariantTime gives it.
touch -d '2007-03-15 06:00:00 UTC' sjis.dat
run 0 index sjis.dat
got=$(sed -E 's/.*"last_modified_time": ([0-9.e+-]+),.*/\1/' out)
[ "$got" = 39156.25 ] || fail "modification time 2007-03-15 06:00 UTC gave $got"
# 23:21:23 is one of the times where a sum in doubles rounds the last bit otherwise than the
# platform's sum in extended precision does (46374.973182870366).
touch -d '2026-12-18 23:21:23 UTC' sjis.dat
run 0 index sjis.dat
got=$(sed -E 's/.*"last_modified_time": ([0-9.e+-]+),.*/\1/' out)
[ "$got" = 46374.97318287037 ] || fail "modification time 2026-12-18 23:21:23 UTC gave $got, not 46374.97318287037"

# --- Refused files: the description and HRESULT HandleFile gives, exit status 1 --------------
invalid='"error": "Invalid dat file of 2ch", "hresult": "0x80004005"}'
run 1 index ascii.dat utf8.dat empty.dat one_line.dat late_separator.dat sjis.dat
expect_out "{\"uri\": \"ascii.dat\", $invalid
{\"uri\": \"utf8.dat\", $invalid
{\"uri\": \"empty.dat\", $invalid
{\"uri\": \"one_line.dat\", $invalid
{\"uri\": \"late_separator.dat\", $invalid
{\"uri\": \"sjis.dat\", \"last_modified_time\": T, \"format\": \"text/plain\", \"native_size\": $sjis_size, \"content\": \"${name}<>sage<>${body}<>${title}\\u000A${body}\\u000A\", \"title\": \"${title}\"}"

# A failed attribute query: its HRESULT and no description.
run 1 index missing.dat sjis.dat/inside.dat
expect_out '{"uri": "missing.dat", "hresult": "0x80070002"}
{"uri": "sjis.dat/inside.dat", "hresult": "0x80070003"}'
# A directory has attributes but cannot be read as a thread log.
run 1 index .
expect_out "{\"uri\": \".\", $invalid"

# The size limit: 1,048,576 bytes accepted, one more refused unread, a size beyond 32 bits too.
limit_file() {  # limit_file NAME SIZE: a valid Shift_JIS log of exactly SIZE bytes
  { printf "${sjis_name}<>sage<>${sjis_body}<>${sjis_title}\n"; head -c "$2" /dev/zero | tr '\0' a; } | head -c $(($2 - 1)) > "$1"
  printf '\n' >> "$1"
}
limit_file at_limit.dat 1048576
limit_file over_limit.dat 1048577
truncate -s $((4 * 1024 * 1024 * 1024 + 1)) huge.dat
chmod 000 over_limit.dat  # unread: the size decides before any read (root reads it anyway)
run 1 index at_limit.dat over_limit.dat huge.dat
grep -q '^{"uri": "at_limit.dat", "last_modified_time": [0-9.]*, "format": "text/plain", "native_size": 1048576, "content": ".*", "title": "'"$title"'"}$' out ||
  fail "at_limit.dat not indexed: $(head -c 200 out)"
[ "$(sed -n 2,3p out)" = "{\"uri\": \"over_limit.dat\", $invalid
{\"uri\": \"huge.dat\", $invalid" ] || fail "over-limit files not refused: $(sed -n 2,3p out)"
chmod 644 over_limit.dat

# Bounded memory: at most one byte more than the limit is read, whatever size the file system
# reports: a sparse 8 GiB file is refused by its size, unread.
measure_dir=$dir
. "$(dirname "$0")/kelvra_memory.sh"
truncate -s 8G sparse.dat
measure timeout 10 "$kelvra" index sparse.dat
[ "$measured_status" -eq 1 ] || fail "index sparse.dat exited $measured_status, expected 1"
[ "$(cat "$dir/err")" = "kelvra: sparse.dat: Invalid dat file of 2ch" ] || fail "index sparse.dat: stderr [$(cat "$dir/err")]"
expect_bounded "index sparse.dat"

# What is no regular file is refused as the component refuses it, unread and at once: a FIFO
# without a writer (whose open would wait for one), a FIFO with a writer, a device.
mkfifo waiting.dat fed.dat
timeout 10 cp sjis.dat fed.dat 2>/dev/null &
writer=$!
for input in waiting.dat fed.dat /dev/zero; do
  timeout 10 "$kelvra" index "$input" >out 2>err </dev/null
  status=$?
  [ "$status" -eq 1 ] || fail "index $input exited $status, expected 1"
  [ "$(cat out)" = "{\"uri\": \"$input\", $invalid" ] || fail "index $input: stdout [$(cat out)]"
  [ "$(cat err)" = "kelvra: $input: Invalid dat file of 2ch" ] || fail "index $input: stderr [$(cat err)]"
done
kill "$writer" 2>/dev/null; wait "$writer" 2>/dev/null

# Every file not indexed has its reason on standard error, in the order of the files.
run 1 index missing.dat sjis.dat ascii.dat
[ "$(cat err)" = "kelvra: missing.dat: No such file or directory
kelvra: ascii.dat: Invalid dat file of 2ch" ] || fail "reasons on stderr: [$(cat err)]"

# A file named "-" is a file, not standard input.
cp sjis.dat ./-
run 0 index -
grep -q '^{"uri": "-", ' out || fail "file - not indexed: $(cat out)"
run 0 index -- sjis.dat
grep -q '^{"uri": "sjis.dat", ' out || fail "-- not taken as the end of options: $(cat out)"

# --- Usage ------------------------------------------------------------------------------------
for args in "index" "index --bogus sjis.dat" "index sjis.dat -x"; do
  run 2 $args
  [ ! -s out ] || fail "kelvra $args: unexpected stdout"
  grep -q '^usage: kelvra' err || fail "kelvra $args: no usage on stderr"
done
run 0 index --help
grep -q 'index FILE' out || fail "index --help: no usage on stdout"
expect_no_err

finish "kelvra index"
