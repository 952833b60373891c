#!/usr/bin/env bash
# The contract of "kelvra detect": one "KIND<TAB>FILE" line per file, errors on standard error,
# exit status 0, 1 (a file could not be read) or 2 (usage).
#   tests/cli/kelvra_detect_test.sh PATH_TO_KELVRA
set -u
kelvra=${1:?usage: kelvra_detect_test.sh PATH_TO_KELVRA}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# expect STATUS EXPECTED_STDOUT EXPECTED_STDERR_PATTERN -- ARGS...: runs kelvra with ARGS.
expect() {
  local status=$1 out=$2 err=$3; shift 4
  "$kelvra" "$@" >"$dir/out" 2>"$dir/err" <"${stdin:-/dev/null}"
  local got=$?
  [ "$got" -eq "$status" ] || fail "kelvra $* exited $got, expected $status"
  [ "$(cat "$dir/out")" = "$out" ] || fail "kelvra $*: stdout was [$(cat "$dir/out")], expected [$out]"
  if [ -z "$err" ]; then
    [ ! -s "$dir/err" ] || fail "kelvra $*: unexpected stderr [$(cat "$dir/err")]"
  else
    grep -qE -- "$err" "$dir/err" || fail "kelvra $*: stderr [$(cat "$dir/err")] does not match [$err]"
  fi
}

printf 'hello world\r\n' > "$dir/ascii.txt"
printf '\x82\xa0' > "$dir/sjis.txt"
printf '\xa4\xa2' > "$dir/euc.txt"
printf '\xe3\x81\x82' > "$dir/utf8.txt"
: > "$dir/empty.txt"
{ head -c 8190 /dev/zero | tr '\0' a; printf '\x93\xfa\x96\x7b'; } > "$dir/late.txt"
tab=$'\t'

expect 0 "shift_jis${tab}$dir/sjis.txt" "" -- detect "$dir/sjis.txt"
expect 0 "ascii${tab}$dir/ascii.txt
shift_jis${tab}$dir/sjis.txt
euc_jp${tab}$dir/euc.txt
utf_8${tab}$dir/utf8.txt
none${tab}$dir/empty.txt" "" -- detect "$dir/ascii.txt" "$dir/sjis.txt" "$dir/euc.txt" "$dir/utf8.txt" "$dir/empty.txt"

# The sample limit: the late Shift_JIS text lies beyond the first 8190 bytes.
expect 0 "shift_jis${tab}$dir/late.txt" "" -- detect "$dir/late.txt"
expect 0 "ascii${tab}$dir/late.txt" "" -- detect --limit 8190 "$dir/late.txt"
expect 0 "none${tab}$dir/sjis.txt" "" -- detect --limit 0 "$dir/sjis.txt"
expect 0 "shift_jis${tab}$dir/late.txt" "" -- detect "$dir/late.txt" --limit 4294967295

# Standard input, named "-".
stdin="$dir/euc.txt" expect 0 "euc_jp${tab}-" "" -- detect -
stdin="$dir/sjis.txt" expect 0 "ascii${tab}$dir/ascii.txt
shift_jis${tab}-" "" -- detect "$dir/ascii.txt" -

# One line per file: a name that holds a control character is written quoted as in C, so that
# no name can forge a line or a field; every other name, quotes and backslashes included, as is.
forged="$dir/a.txt${tab}x
utf_8${tab}b"
cp "$dir/sjis.txt" "$forged"
cp "$dir/sjis.txt" "$dir/bell"$'\a'"7\\\"q"
cp "$dir/sjis.txt" "$dir/plain \\ \"q\" é.txt"
expect 0 "shift_jis${tab}\"$dir/a.txt\\tx\\nutf_8\\tb\"
shift_jis${tab}\"$dir/bell\\0077\\\\\\\"q\"
shift_jis${tab}$dir/plain \\ \"q\" é.txt" "" -- detect "$forged" "$dir/bell"$'\a'"7\\\"q" "$dir/plain \\ \"q\" é.txt"
[ "$("$kelvra" detect "$forged" | wc -l)" -eq 1 ] || fail "detect: a name with a line feed gave more than one line"

# A file that cannot be read: reported, the others still done, status 1.
expect 1 "shift_jis${tab}$dir/sjis.txt
euc_jp${tab}$dir/euc.txt" "^kelvra: $dir/missing.txt: .+" -- detect "$dir/sjis.txt" "$dir/missing.txt" "$dir/euc.txt"
expect 1 "" "^kelvra: $dir: .+" -- detect "$dir"

# Every command's messages on standard error quote a name as detect's lines do, so that no name
# can rewrite the terminal (an escape sequence that clears it) or forge a message (a line feed);
# the Recoll handler's too, with the line of a broken message it quotes.
hostile=$dir/$'\e'"[2Jgone
x.dat"
shown="\"$dir/\\033[2Jgone\\nx.dat\""
for command in "detect" "decode --from sjis" "index" "html"; do
  # shellcheck disable=SC2086
  "$kelvra" $command "$hostile" >/dev/null 2>"$dir/err"
  [ "$(cat "$dir/err")" = "kelvra: $shown: No such file or directory" ] ||
    fail "$command: stderr [$(cat -A "$dir/err")]"
done
printf 'filename: %d\n%s\n' "$(printf '%s' "$hostile" | wc -c)" "$hostile" |
  "$kelvra" html --recoll-execm >/dev/null 2>"$dir/err"
[ "$(cat "$dir/err")" = "kelvra: $shown: No such file or directory" ] ||
  fail "html --recoll-execm: stderr [$(cat -A "$dir/err")]"
printf 'file\033[2Jname\n\n' | "$kelvra" html --recoll-execm >/dev/null 2>"$dir/err"
[ "$(cat "$dir/err")" = 'kelvra: standard input: not a field line: "file\033[2Jname"' ] ||
  fail "html --recoll-execm, a broken line: stderr [$(cat -A "$dir/err")]"

# Usage errors: the usage on standard error, status 2, no output.
for args in "detect" "detect --limit" "detect --limit x $dir/sjis.txt" "detect --limit -1 $dir/sjis.txt" \
            "detect --limit 4294967296 $dir/sjis.txt" "detect --limit 12k $dir/sjis.txt" \
            "detect --frobnicate $dir/sjis.txt" "detect --limit 5"; do
  # shellcheck disable=SC2086
  expect 2 "" "^usage: kelvra" -- $args
done

# --help: the usage on standard output, status 0.
"$kelvra" detect --help >"$dir/out" 2>"$dir/err"; status=$?
[ "$status" -eq 0 ] && grep -q "detect \[--limit N\] FILE" "$dir/out" && [ ! -s "$dir/err" ] || fail "detect --help"
"$kelvra" --help >"$dir/out" 2>"$dir/err"; status=$?
[ "$status" -eq 0 ] && grep -q "detect \[--limit N\] FILE" "$dir/out" || fail "kelvra --help"

# "--" ends the options: a file named like an option.
printf '\xa4\xa2' > "$dir/--limit"
(cd "$dir" && "$kelvra" detect -- --limit > out 2>err); status=$?
[ "$status" -eq 0 ] && [ "$(cat "$dir/out")" = "euc_jp${tab}--limit" ] || fail "detect -- --limit"

# Bounded memory: only the sample is read, however long the input (an endless device, a sparse
# 8 GiB file), and running out of memory is reported, not a crash.
measure_dir=$dir
. "$(dirname "$0")/kelvra_memory.sh"
truncate -s 8G "$dir/sparse"
for args in "/dev/zero" "--limit 16 /dev/zero" "$dir/sparse" "--limit 1000000 $dir/sparse"; do
  # shellcheck disable=SC2086
  measure timeout 10 "$kelvra" detect $args
  [ "$measured_status" -eq 0 ] || fail "detect $args exited $measured_status"
  expect_bounded "detect $args"
done
# A limit as large as a sample can be: the text grows as it is read and runs out of memory
# under a limit of 256 MiB of address space. (Under AddressSanitizer, which reserves far more
# address space than that for its shadow memory, no such limit can be set.)
if [ -z "${ASAN_OPTIONS:-}" ]; then
  (ulimit -v $((256 * 1024)) && exec "$kelvra" detect --limit 4294967295 /dev/zero) >"$dir/out" 2>"$dir/err"
  status=$?
  [ "$status" -eq 1 ] && [ "$(cat "$dir/err")" = "kelvra: /dev/zero: out of memory" ] ||
    fail "detect out of memory: status $status, stderr [$(cat "$dir/err")]"
fi

# Regression: answers lost to a full output device were reported with status 0.
if [ -w /dev/full ]; then
  "$kelvra" detect "$dir/sjis.txt" >/dev/full 2>"$dir/err"; status=$?
  [ "$status" -eq 1 ] && grep -q "^kelvra: standard output: " "$dir/err" || fail "detect >/dev/full exited $status"
fi

if [ "$failures" -gt 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
echo "all kelvra detect checks passed"
