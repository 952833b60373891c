#!/usr/bin/env bash
# kelvra.exe under Wine opens files by names in any script: the arguments reach it in UTF-16
# whatever the system's ANSI code page (Wine's under the C.UTF-8 locale is 1252, which has no
# Japanese), and each command that opens a file opens it by that name. It reads a
# gzip-compressed log as the log inside, with the zlib it carries.
#   tests/cli/kelvra_windows_test.sh WINE_RUN PREFIX KELVRA_EXE
set -u
wine_run=${1:?usage: kelvra_windows_test.sh WINE_RUN PREFIX KELVRA_EXE}
prefix=${2:?}
exe=${3:?}
kelvra=$(mktemp)
source "$(dirname "$0")/../support/cli_test_support.sh"
trap 'rm -rf "$dir" "$kelvra"' EXIT
printf '#!/bin/sh\nexec "%s" "%s" "%s" "$@"\n' "$wine_run" "$prefix" "$exe" > "$kelvra"
chmod +x "$kelvra"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# 名無し<>sage<>本文<>日本語のスレッド and 本文, in Shift_JIS, in a file named スレッド.dat.
sjis_name='\x96\xbc\x96\xb3\x82\xb5' sjis_body='\x96\x7b\x95\xb6'
sjis_title='\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x58\x83\x8c\x83\x62\x83\x68'
file="$dir/スレッド.dat"
printf "${sjis_name}<>sage<>${sjis_body}<>${sjis_title}\n${sjis_body}\n" > "$file"
windows_file="Z:$file"
# Standard output without the CR that a Windows program's text mode puts before each LF.
out() { tr -d '\r' < "$dir/out"; }

run 0 detect "$windows_file"
expect_no_err
[ "$(out)" = "$(printf 'shift_jis\t%s' "$windows_file")" ] || fail "detect printed [$(out)]"

run 0 decode --from sjis "$windows_file"
expect_no_err
[ "$(out)" = "$(printf '名無し<>sage<>本文<>日本語のスレッド\n本文')" ] || fail "decode printed [$(out)]"

run 0 index "$windows_file"
expect_no_err
out | grep -q '"title": "日本語のスレッド"' || fail "index printed no title [$(out)]"
out | grep -qF 'スレッド.dat"' || fail "index printed no uri with the name [$(out)]"

run 0 html "$windows_file"
expect_no_err
out | grep -qF '<title>日本語のスレッド</title>' || fail "html printed no title [$(out)]"

# A gzip-compressed log, read with the zlib inside kelvra.exe, gives the document of the log
# inside, zero padding after it too; a damaged one (cut short, a byte of the data changed) is refused, with no document.
plain=$(cd "$(dirname "$0")/../../examples" && pwd)/shift_jis_thread.dat
run 0 html "Z:$plain"
expect_no_err
grep -qF '<title>文字コードについて語るスレ</title>' "$dir/out" || fail "html of the plain log printed [$(out)]"
cp "$dir/out" "$dir/plain.html"
gzip -nc "$plain" > "$dir/log.dat.gz"
{ cat "$dir/log.dat.gz"; head -c 100000 /dev/zero; } > "$dir/padded.dat.gz"
for f in log padded; do
  run 0 html "Z:$dir/$f.dat.gz"
  expect_no_err
  cmp -s "$dir/out" "$dir/plain.html" || fail "html $f.dat.gz: not the document of the log inside"
done
size=$(stat -c %s "$dir/log.dat.gz")
head -c $((size / 2)) "$dir/log.dat.gz" > "$dir/cut.dat.gz"
{ head -c 40 "$dir/log.dat.gz"; printf '\377\377\377\377'; tail -c +45 "$dir/log.dat.gz"; } > "$dir/corrupt.dat.gz"
for f in cut corrupt; do
  run 1 html "Z:$dir/$f.dat.gz"
  [ "$(tr -d '\r' < "$dir/err")" = "kelvra: Z:$dir/$f.dat.gz: damaged gzip data" ] && [ ! -s "$dir/out" ] ||
    fail "html $f.dat.gz: stderr [$(cat "$dir/err")]"
done

finish kelvra_windows_test
