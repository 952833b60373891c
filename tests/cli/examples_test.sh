#!/usr/bin/env bash
# examples/: make_examples reproduces every checked-in log byte for byte, and writes no file
# that is not checked in; kelvra index accepts the logs and refuses the files named refused_*. A
# past log compressed with gzip is a log once gzip has decompressed every member of it.
#   tests/cli/examples_test.sh PATH_TO_KELVRA
set -u
kelvra=${1:?usage: examples_test.sh PATH_TO_KELVRA}
examples=$(cd "$(dirname "$0")/../../examples" && pwd)
source "$(dirname "$0")/../support/cli_test_support.sh"

"$examples/make_examples" "$dir" || fail "make_examples exited $?"
checked_in=$(cd "$examples" && find . -type f ! -name make_examples | LC_ALL=C sort)
made=$(cd "$dir" && find . -type f | LC_ALL=C sort)
[ "$checked_in" = "$made" ] || fail "make_examples writes [$made], checked in are [$checked_in]"
for f in $made; do
  cmp -s "$examples/$f" "$dir/$f" || fail "$f: make_examples gives other bytes than the checked-in file"
done

cd "$examples"
for f in $checked_in; do
  log=$f
  if [[ $f == *.gz ]]; then
    log=$dir/decompressed.dat
    gzip -dc "$f" >"$log" || fail "$f: gzip -d exited $?"
  fi
  "$kelvra" index "$log" >"$dir/out" 2>/dev/null
  status=$?
  case $f in
    */refused_*) [ "$status" -eq 1 ] && grep -q '"error": "Invalid dat file of 2ch"' "$dir/out" || fail "$f not refused: $(cat "$dir/out")" ;;
    *) [ "$status" -eq 0 ] && grep -q '"title": ' "$dir/out" || fail "$f not indexed: $(cat "$dir/out")" ;;
  esac
done

finish "examples"
