#!/usr/bin/env bash
# scripts/archive-demo on 40 generated logs with --check: it indexes them, prints searches that
# find posts and the site's address, and the site answers a search with results.
#   archive_demo_test.sh DEMO KELVRA WORK_DIR
set -u
demo=${1:?usage: archive_demo_test.sh DEMO KELVRA WORK_DIR}
out=$(KELVRA=$2 ARCHIVE_DEMO_DIR=$3 "$demo" --logs 40 --check 2>&1)
status=$?
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
[ "$status" -eq 0 ] || fail "archive-demo exited $status: $out"
grep -q '^40 logs (.*0 refused' <<< "$out" || fail "no index summary: $out"
grep -q '^== kelvra archive search --limit 3 天気' <<< "$out" || fail "no search shown"
grep -q '\[天気\]' <<< "$out" || fail "the search found nothing"
grep -q "^== the archive's site: http://127.0.0.1:[0-9]*/$" <<< "$out" || fail "no address"
grep -q 'search?q=天気: [1-9][0-9]* results' <<< "$out" || fail "the site found nothing"
[ "$failures" -eq 0 ] && echo "archive-demo: all checks passed"
exit $((failures > 0))
