#!/usr/bin/env bash
# scripts/setup on a machine where another package manager holds the lock, as an automatic
# update does on a fresh machine: every apt-get call waits for the lock rather than failing at
# once with status 100. The package tools are stand-ins on PATH that report every package
# missing and, for apt-get, fail as a held lock does unless the call waits for it.
#   tests/setup_test.sh PATH_TO_SETUP
set -u
setup=${1:?usage: setup_test.sh PATH_TO_SETUP}
source "$(dirname "$0")/cli_test_support.sh"

stand_in() { printf '#!/bin/sh\n%s\n' "$2" > "$dir/$1"; chmod +x "$dir/$1"; }
stand_in dpkg-query 'exit 1'
stand_in dpkg 'echo i386'
stand_in sudo 'exec "$@"'
stand_in apt-get 'echo "$*" >> "$(dirname "$0")/apt-get.log"
case " $* " in
  *" DPkg::Lock::Timeout="[1-9]*) exit 0 ;;
  *) echo "E: Could not get lock /var/lib/dpkg/lock-frontend" >&2; exit 100 ;;
esac'

PATH="$dir:$PATH" "$setup" >"$dir/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "setup exited $status: $(cat "$dir/out")"
[ "$(grep -c . "$dir/apt-get.log")" -eq 2 ] || fail "apt-get was called [$(cat "$dir/apt-get.log")]"

finish setup_test
