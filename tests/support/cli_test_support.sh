# Shared by the command-line tests (sourced, after kelvra is set): a scratch directory removed
# on exit, failure counting, and running kelvra with its output captured.

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run STATUS ARGS...: runs kelvra with ARGS, output in $dir/out and $dir/err.
run() {
  local status=$1; shift
  "$kelvra" "$@" >"$dir/out" 2>"$dir/err" </dev/null
  local got=$?
  [ "$got" -eq "$status" ] || fail "kelvra $* exited $got, expected $status"
}

expect_no_err() { [ ! -s "$dir/err" ] || fail "unexpected stderr [$(cat "$dir/err")]"; }

# finish WHAT: the summary line and the exit status.
finish() {
  [ "$failures" -eq 0 ] && echo "$1: all checks passed"
  exit $((failures > 0))
}
