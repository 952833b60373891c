#!/usr/bin/env bash
# The scripts quote names as kelvra does: scripts/quoted_name.sh against kelvra's messages on a
# table of names, and the scripts' own messages on a folder that is missing, named with an
# escape sequence (one that clears the terminal) and a line feed.
#   tests/scripts/quoted_name_test.sh PATH_TO_KELVRA
set -u
kelvra=${1:?usage: quoted_name_test.sh PATH_TO_KELVRA}
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/quoted_name.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Missing files, so that kelvra names each in its message.
for name in "plain é \\ \"q\".dat" $'tab\tand\nline feed' $'\e[2Jcleared' $'bell\a7\\"q' \
            $'delete\x7f' $'日本\x01語.dat' $'\x1f'; do
  "$kelvra" detect "$dir/$name" >/dev/null 2>"$dir/err"
  expected="kelvra: $(quoted_name "$dir/$name"): No such file or directory"
  [ "$(cat "$dir/err")" = "$expected" ] ||
    fail "[$(printf '%s' "$name" | od -c | head -1)]: kelvra wrote [$(cat -A "$dir/err")], the scripts [$expected]"
done

hostile=$dir/$'\e'"[2Jgone
x"
shown="\"$dir/\\033[2Jgone\\nx\""
for script in integrations/recoll/make_config scripts/demo scripts/recoll-demo scripts/desktop-demo; do
  arguments=("$hostile")
  [ "$script" != integrations/recoll/make_config ] || arguments=("$dir/config" "$hostile")
  "$root/$script" "${arguments[@]}" >/dev/null 2>"$dir/err" </dev/null
  status=$?
  [ "$status" -eq 1 ] && [ "$(cat "$dir/err")" = "${script##*/}: $shown: no such folder" ] ||
    fail "$script: status $status, stderr [$(cat -A "$dir/err")]"
done

if [ "$failures" -gt 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
echo "quoted_name_test: all checks passed"
