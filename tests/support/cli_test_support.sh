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

# wait_until_stopped PID: waits (at most 60 s) until the process PID is stopped (SIGSTOP, as a
# test's pause makes it); fails the test when it never is.
wait_until_stopped() {
  for _ in $(seq 600); do
    [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = T ] && return 0
    sleep 0.1
  done
  fail "process $1 did not pause"
  return 1
}

expect_no_err() { [ ! -s "$dir/err" ] || fail "unexpected stderr [$(cat "$dir/err")]"; }

# finish WHAT: the summary line and the exit status.
finish() {
  [ "$failures" -eq 0 ] && echo "$1: all checks passed"
  exit $((failures > 0))
}
