#!/usr/bin/env bash
# KDE's Baloo indexing thread logs headless, with the real baloo_file in a D-Bus session and home
# of its own and the KDE plugin found through QT_PLUGIN_PATH: every log gets its title
# (balooshow), a word inside an unspaced Japanese sentence finds its log (baloosearch), refused
# files and another program's .dat give nothing, other text files keep their own type and text.
#   tests/integrations/baloo_test.sh QT_PLUGIN_PATH MIME_XML WORK_DIR   (WORK_DIR is emptied first)
set -u
usage="usage: baloo_test.sh QT_PLUGIN_PATH MIME_XML WORK_DIR"
plugin_path=$(realpath "${1:?$usage}")
mime_xml=$(realpath "${2:?$usage}")
work=$(realpath -m "${3:?$usage}")
source "$(dirname "$0")/desktop_test_support.sh"
baloo_file=/usr/lib/x86_64-linux-gnu/libexec/baloo_file
logs=$work/logs

if [ -z "${KELVRA_IN_SESSION:-}" ]; then
  for tool in "$baloo_file" balooctl balooshow baloosearch dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool not found (scripts/setup installs baloo-kf5)" >&2; exit 1; }
  done
  make_log_folder "$logs"
  private_home "$work/session" "$mime_xml" || exit 1
  export QT_PLUGIN_PATH=$plugin_path QT_QPA_PLATFORM=offscreen
  cat >"$XDG_CONFIG_HOME/baloofilerc" <<EOC
[General]
folders[\$e]=$logs/
only basic indexing=false

[Basic Settings]
Indexing-Enabled=true
EOC
  KELVRA_IN_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

"$baloo_file" >"$work/baloo_file.log" 2>&1 &
indexer=$!
trap 'kill $indexer 2>/dev/null; wait $indexer 2>/dev/null' EXIT

# Done when every file and folder is in the index and no content waits.
files=$(find "$logs" | wc -l)
indexed() {
  local status
  status=$(balooctl status 2>/dev/null)
  grep -qx 'Indexer state: Idle' <<<"$status" &&
    grep -qx 'Files waiting for content indexing: 0' <<<"$status" &&
    [ "$(sed -n 's/^Total files indexed: //p' <<<"$status")" -ge "$files" ]
}
if ! wait_until 300 indexed; then
  echo "FAIL: Baloo did not finish in 300 s: $(balooctl status 2>&1 | grep -v KLocalized | tr '\n' ' ')" >&2
  exit 1
fi

# title FILE: the title Baloo keeps for FILE, empty when none.
title() { balooshow -x "$logs/$1" 2>/dev/null | sed -n 's/^\t*Title: //p'; }
# search WORD: the files baloosearch finds by WORD in their text, relative to the folder, sorted.
search() { baloosearch "content=$1" 2>/dev/null | sed -n "s|^$logs/||p" | LC_ALL=C sort; }

while IFS=$'\t' read -r file expected; do
  expect "title of $file" "$(title "$file")" "$expected"
done < <(log_titles)
while read -r file; do
  expect "title of $file" "$(title "$file")" ""
done < <(files_without_title)

# Words inside unspaced sentences of posts, in Shift_JIS, EUC-JP, CR LF, a subfolder, .DAT.
expect "search 保存" "$(search 保存)" "crlf_thread.dat
euc_jp_thread.dat
kako/1175386530.dat.gz"
# A log without an extension is typed by its content and read too.
expect "search 符号" "$(search 符号)" "shift_jis_thread.dat
thread_without_extension"
# examples/' past log of two gzip members: a word of its second member.
expect "search 夜店" "$(search 夜店)" "kako/1175000400.dat.gz"
expect "search 落語" "$(search 落語)" "kako/1173938400.dat"
expect "search 織姫" "$(search 織姫)" "UPPER_CASE_EXTENSION.DAT"
expect "search 陽炎" "$(search 陽炎)" "shitaraba_thread.dat"
expect "search 機種" "$(search 機種)" "cp932_extensions_thread.dat"
# A post's name and ID are text too; markup quoted in a post is text, 2ch's own is not.
expect "search kel1vraa" "$(search kel1vraa)" "shift_jis_thread.dat
thread_without_extension"
expect "search script" "$(search script)" "shift_jis_thread.dat
thread_without_extension"
for word in "${refused_words[@]}"; do
  expect "search $word" "$(search "$word")" ""
done
# A text file holding "<>" stays a text file, indexed by the stock extractor.
expect "search mirage" "$(search mirage)" "notes.txt"

[ "$failures" -eq 0 ] && echo "baloo: all checks passed"
exit $((failures > 0))
