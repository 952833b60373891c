#!/usr/bin/env bash
# kelvra as Recoll's handler for thread logs, with the real recollindex and recollq on
# examples/ and the configuration of integrations/recoll: body words find their logs, in both
# encodings, a past log compressed with gzip among them; hits carry the thread title; refused
# files are indexed by name only; markup in a post stays text. Both handler forms are checked:
# the persistent one (execm, as shipped) and one process per file (exec).
#   tests/cli/recoll_test.sh PATH_TO_KELVRA WORK_DIR   (WORK_DIR is emptied first)
set -u
kelvra=${1:?usage: recoll_test.sh PATH_TO_KELVRA WORK_DIR}
work=${2:?usage: recoll_test.sh PATH_TO_KELVRA WORK_DIR}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
examples=$source_dir/examples
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

command -v recollindex >/dev/null && command -v recollq >/dev/null ||
  { echo "FAIL: recollindex and recollq not found (scripts/setup installs recollcmd)" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/home"
# Recoll keeps a little state under ~/.config: the test's own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
unset RECOLL_CONFDIR

# hits QUERY [RECOLLQ_OPTION...]: one line per hit, "PATH<TAB>TITLE", PATH relative to
# examples/, sorted.
hits() {
  local query=$1 url title; shift
  recollq -c "$config" "$@" -F 'url title' "$query" 2>/dev/null | sed '1,/^[0-9]* results$/d' |
    while read -r url title; do
      url=$(printf '%s' "$url" | base64 -d)
      printf '%s\t%s\n' "${url#file://$examples/}" "$(printf '%s' "$title" | base64 -d)"
    done | LC_ALL=C sort
}

# expect_hits QUERY EXPECTED: the hits of QUERY are exactly EXPECTED.
expect_hits() {
  local got
  got=$(hits "$1")
  [ "$got" = "$2" ] || fail "$mode: query $1 gave
[$got]
expected
[$2]"
}

tab=$'\t'
for mode in execm exec; do
  config=$work/$mode
  "$source_dir/integrations/recoll/make_config" "$config" "$examples" "$kelvra" "$mode" || fail "make_config exited $?"
  recollindex -c "$config" -z >"$work/$mode.log" 2>&1 || fail "$mode: recollindex exited $? ($(tail -n 3 "$work/$mode.log"))"

  # A word of a post body finds its log, with the thread's title (a CR LF log's without its CR).
  expect_hits 寿限無 "kako/1173938400.dat${tab}落語好きが集まるスレ"
  expect_hits 髙橋 "cp932_extensions_thread.dat${tab}機種依存文字を語るスレ"
  expect_hits ｶﾀｶﾅ "cp932_extensions_thread.dat${tab}機種依存文字を語るスレ"
  expect_hits 織姫 "UPPER_CASE_EXTENSION.DAT${tab}七夕の願い事スレ"
  expect_hits メモ帳 "crlf_thread.dat${tab}改行コードの実験スレ"
  expect_hits 符号化方式 "shift_jis_thread.dat${tab}文字コードについて語るスレ"
  # A したらば log, with the title of its first line's sixth field (not its ID, the last field).
  expect_hits 陽炎 "shitaraba_thread.dat${tab}したらば陽炎スレ"
  expect_hits abcd1234 "shitaraba_thread.dat${tab}したらば陽炎スレ"
  # One query, a log in EUC-JP and one in Shift_JIS.
  expect_hits 文字化け "euc_jp_thread.dat${tab}過去ログ倉庫の整理スレ
shift_jis_thread.dat${tab}文字コードについて語るスレ"
  # A past log kept compressed: Recoll decompresses it, every gzip member, and kelvra reads the
  # log inside. A word of its second member finds it, with the title from its first.
  expect_hits 金魚すくい "kako/1175000400.dat.gz${tab}花火大会の思い出スレ"
  # A word of a title only.
  expect_hits 願い事スレ "UPPER_CASE_EXTENSION.DAT${tab}七夕の願い事スレ"

  # Words that only refused files hold find nothing; the files are there by name alone, without a title.
  for word in 蜃気楼 竜巻 雪崩 quicksilver; do
    expect_hits "$word" ""
  done
  for f in refused_utf8_thread.dat refused_ascii_thread.dat refused_no_line_feed.dat refused_no_title_separator.dat; do
    expect_hits "filename:$f" "$f${tab}"
  done

  # Markup that a post quotes is text to Recoll: the words inside a quoted <script> element are
  # found (a real one would be dropped, its content unindexed), and the text Recoll took from
  # the log holds the quoted tags as characters, 2ch's own tags not at all.
  expect_hits alert "shift_jis_thread.dat${tab}文字コードについて語るスレ"
  expect_hits 斜体 "cp932_extensions_thread.dat${tab}機種依存文字を語るスレ"
  text=$(recollq -c "$config" -d 乗っ取り 2>/dev/null)
  grep -qF '<script>alert("乗っ取り")</script>' <<<"$text" || fail "$mode: the quoted script is not text: [$text]"
  grep -qF '名無しさん◆Trip12345' <<<"$text" || fail "$mode: the trip's tags were not dropped: [$text]"
  grep -qF '太字も効きません & 安心です。' <<<"$text" || fail "$mode: <b> or &amp; survived: [$text]"
done

[ "$failures" -eq 0 ] && echo "recoll: all checks passed"
exit $((failures > 0))
