#!/usr/bin/env bash
# The contract of "kelvra decode": output bytes, standard input, detection, refusals, exit codes.
#   kelvra_decode_test.sh PATH-TO-KELVRA
set -u
kelvra=${1:?usage: kelvra_decode_test.sh KELVRA}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

hex() { od -An -v -tx1 | tr -d ' \n'; }

# expect_output NAME EXPECTED-HEX ARGS... < input: stdout as hex, exit status 0, nothing on stderr.
expect_output() {
  name=$1 expected=$2; shift 2
  "$kelvra" "$@" > "$work/out" 2> "$work/err"; status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  [ -s "$work/err" ] && fail "$name: stderr: $(cat "$work/err")"
  got=$(hex < "$work/out")
  [ "$got" = "$expected" ] || fail "$name: output $got, expected $expected"
}

# expect_refusal NAME STATUS STDERR ARGS...: the exit status, the whole stderr, nothing on stdout.
expect_refusal() {
  name=$1 expected_status=$2 expected_err=$3; shift 3
  "$kelvra" "$@" > "$work/out" 2> "$work/err" < /dev/null; status=$?
  [ "$status" -eq "$expected_status" ] || fail "$name: exit status $status, expected $expected_status"
  [ -s "$work/out" ] && fail "$name: wrote to stdout"
  [ "$(cat "$work/err")" = "$expected_err" ] || fail "$name: stderr '$(cat "$work/err")'"
}

printf '\223\372\226\173\n' > "$work/nihon.sjis"                   # 93 FA 96 7B 0A
printf '\306\374\313\334\n' > "$work/nihon.euc"                   # C6 FC CB DC 0A
printf 'A\000B\202' > "$work/nul.sjis"                            # 41 00 42 82

expect_output "sjis to utf-8" e697a5e69cac0a decode --from sjis "$work/nihon.sjis"
expect_output "euc to utf-8" e697a5e69cac0a decode --from euc "$work/nihon.euc"
expect_output "sjis to utf-16le" e5652c670a00 decode --from sjis --to utf-16le "$work/nihon.sjis"
expect_output "euc to utf-16le" e5652c670a00 decode --to utf-16le --from euc "$work/nihon.euc"
expect_output "explicit utf-8" e697a5e69cac0a decode --from sjis --to utf-8 "$work/nihon.sjis"
expect_output "NUL and an unfinished character" 4100423f decode --from sjis "$work/nul.sjis"
expect_output "NUL in utf-16le" 4100000042003f00 decode --from sjis --to utf-16le "$work/nul.sjis" < /dev/null
expect_output "standard input by default" e697a5e69cac0a decode --from euc < "$work/nihon.euc"
expect_output "standard input as -" e5652c670a00 decode --from sjis --to utf-16le - < "$work/nihon.sjis"
expect_output "a file named after --" e697a5e69cac0a decode --from sjis -- "$work/nihon.sjis"

# Detection: a few lines of Japanese prose in each encoding decode back to the original.
prose='吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。
何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。
吾輩はここで始めて人間というものを見た。しかもあとで聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。'
printf '%s\n' "$prose" > "$work/prose.utf8"
iconv -f UTF-8 -t CP932 < "$work/prose.utf8" > "$work/prose.sjis"
iconv -f UTF-8 -t EUC-JP < "$work/prose.utf8" > "$work/prose.euc"
original=$(hex < "$work/prose.utf8")
expect_output "auto, Shift_JIS" "$original" decode --from auto "$work/prose.sjis"
expect_output "auto, EUC-JP" "$original" decode --from auto < "$work/prose.euc"

printf 'plain ASCII text\n' > "$work/ascii.txt"
expect_refusal "auto refuses ASCII" 1 "kelvra: $work/ascii.txt: not Shift_JIS or EUC-JP text (detected ascii)" \
  decode --from auto "$work/ascii.txt"
expect_refusal "unreadable file" 1 "kelvra: $work/missing.dat: No such file or directory" \
  decode --from sjis "$work/missing.dat"

# Streaming: a 7-byte pattern repeated to 7 MiB meets the ends of the blocks the input is read
# in at every offset of the pattern, whatever the block size (not a multiple of 7), the
# characters cut between two blocks included. Its text is the pattern's text repeated.
repeat_2_20() {  # repeat_2_20 FILE: FILE becomes 2^20 copies of itself
  for _ in $(seq 20); do cat "$1" "$1" > "$1.tmp" && mv "$1.tmp" "$1"; done
}
printf 'ab\223\372\261cd' > "$work/pattern.sjis"        # a b 日 ｱ c d: a pair and a single byte
printf 'ab\306\374\217\260\241' > "$work/pattern.euc"   # a b 日 丂: a pair and a triple (SS3)
for e in sjis euc; do
  for to in utf-16le utf-8; do
    "$kelvra" decode --from "$e" --to "$to" "$work/pattern.$e" > "$work/expected.$e.$to"
    repeat_2_20 "$work/expected.$e.$to"
  done
  cp "$work/pattern.$e" "$work/long.$e"
  repeat_2_20 "$work/long.$e"
  "$kelvra" decode --from "$e" --to utf-16le "$work/long.$e" | cmp -s - "$work/expected.$e.utf-16le" ||
    fail "streamed $e to utf-16le differs from the pattern's text repeated"
  # Detection holds back the first bytes, which are decoded ahead of the rest.
  "$kelvra" decode --from auto < "$work/long.$e" | cmp -s - "$work/expected.$e.utf-8" ||
    fail "streamed $e (auto) to utf-8 differs from the pattern's text repeated"
done

# Bounded memory: an endless device and a sparse 8 GiB file are decoded in constant memory
# (stopped by a timeout, status 124), and 256 MiB of text too; --from auto reads only its
# sample before it refuses the file.
measure_dir=$work
. "$(dirname "$0")/kelvra_memory.sh"
truncate -s 8G "$work/sparse"
for args in "--from sjis /dev/zero" "--from euc --to utf-16le $work/sparse"; do
  # shellcheck disable=SC2086
  measure timeout 0.5 "$kelvra" decode $args
  [ "$measured_status" -eq 124 ] || fail "decode $args: exit status $measured_status, expected the timeout's"
  expect_bounded "decode $args"
done
measure "$kelvra" decode --from auto --to utf-16le <(yes "$(cat "$work/prose.sjis")" | head -c $((256 * 1024 * 1024)))
[ "$measured_status" -eq 0 ] || fail "decode 256 MiB: exit status $measured_status"
expect_bounded "decode 256 MiB"
for input in /dev/zero "$work/sparse"; do
  measure timeout 10 "$kelvra" decode --from auto "$input"
  [ "$measured_status" -eq 1 ] && [ "$(cat "$work/err")" = "kelvra: $input: not Shift_JIS or EUC-JP text (detected utf_32be)" ] ||
    fail "decode --from auto $input: status $measured_status, stderr [$(cat "$work/err")]"
  expect_bounded "decode --from auto $input"
done

usage=$("$kelvra" --help)
expect_refusal "no --from" 2 "$usage" decode "$work/nihon.sjis"
expect_refusal "unknown --from" 2 "$usage" decode --from latin1 "$work/nihon.sjis"
expect_refusal "unknown --to" 2 "$usage" decode --from sjis --to utf-32 "$work/nihon.sjis"
expect_refusal "--from without a value" 2 "$usage" decode --from
expect_refusal "two files" 2 "$usage" decode --from sjis "$work/nihon.sjis" "$work/nihon.euc"
expect_refusal "unknown option" 2 "$usage" decode --from sjis --quiet "$work/nihon.sjis"

"$kelvra" decode --help > "$work/out" 2> "$work/err"; status=$?
[ "$status" -eq 0 ] || fail "--help: exit status $status"
[ "$(cat "$work/out")" = "$usage" ] || fail "--help: not the usage on stdout"
[ -s "$work/err" ] && fail "--help: wrote to stderr"
grep -q 'decode --from sjis|euc|auto' "$work/out" || fail "--help: no decode line"

[ "$failures" -eq 0 ] && echo "kelvra decode: all checks passed"
exit "$failures"
