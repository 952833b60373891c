#!/usr/bin/env bash
# GNOME's Tracker (3.4 or 3.8, as the release has) indexing thread logs headless, with the real
# miner and extractor (tracker-miner-fs-3 and tracker-extract-3, or localsearch-3) in a D-Bus
# session and home of their own, the extract module and its rule found through
# TRACKER_EXTRACTORS_DIR and TRACKER_EXTRACTOR_RULES_DIR: every file's type as GLib sees it (gio
# info), every log's nie:title, a word of a post found as a user searches (tracker3 search,
# localsearch search), nothing of refused files or of another program's .dat.
#   tests/integrations/tracker_test.sh MODULE_DIR RULE_DIR MIME_XML WORK_DIR   (WORK_DIR is emptied first)
set -u
usage="usage: tracker_test.sh MODULE_DIR RULE_DIR MIME_XML WORK_DIR"
module_dir=$(realpath "${1:?$usage}")
rule_dir=$(realpath "${2:?$usage}")
mime_xml=$(realpath "${3:?$usage}")
work=$(realpath -m "${4:?$usage}")
source "$(dirname "$0")/desktop_test_support.sh"
logs=$work/logs

if [ -z "${KELVRA_IN_SESSION:-}" ]; then
  for tool in "$TRACKER_MINER" ${TRACKER_SEARCH% *} ${TRACKER_SPARQL% *} gio gsettings gdbus dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool not found (scripts/setup installs tracker-miner-fs)" >&2; exit 1; }
  done
  make_log_folder "$logs"
  private_home "$work/session" "$mime_xml" || exit 1
  tracker_settings "$logs" "$module_dir" "$rule_dir"
  KELVRA_IN_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

# The types GLib gives the files, as the miner records them.
content_type() { gio info -a standard::content-type "$1" 2>/dev/null | sed -n 's/^ *standard::content-type: //p'; }
while IFS=$'\t' read -r file _; do
  [[ $file == *.gz ]] && type=application/x-compressed-2ch-dat || type=application/x-2ch-dat
  expect "type of $file" "$(content_type "$logs/$file")" $type
done < <(log_titles)
# Another program's .dat keeps the type its content gives.
expect "type of game_save.dat" "$(content_type "$logs/game_save.dat")" application/octet-stream
expect "type of notes.txt" "$(content_type "$logs/notes.txt")" text/plain
expect "type of hello.c" "$(content_type "$logs/hello.c")" text/x-csrc

tracker_start "$work/tracker-miner-fs.log" || exit 1
tracker_wait "$logs" "$(log_titles | wc -l)" || exit 1

expect "titles" "$(tracker_titles "$logs")" "$(log_titles)"
# Only the logs hold text: nothing of refused files or of another program's .dat, which get no
# resource of ours (and, without the stock rules here, no other).
expect "files with text" "$(tracker_sparql "SELECT ?url WHERE { ?content nie:isStoredAs ?file ; nie:plainTextContent ?text .
  ?file nie:url ?url . FILTER (STRSTARTS(?url, 'file://$logs/')) }" | sed "s|^file://$logs/||")" "$(log_titles | cut -f1 | LC_ALL=C sort)"
expect "logs as documents" "$(tracker_sparql "SELECT ?url WHERE { ?content a nfo:PlainTextDocument ; nie:isStoredAs ?file ; nie:title ?t .
  ?file nie:url ?url . FILTER (STRSTARTS(?url, 'file://$logs/')) }" | sed "s|^file://$logs/||")" "$(log_titles | cut -f1 | LC_ALL=C sort)"

# search WORD: the files the release's search command finds by WORD, relative to the folder, sorted.
search() {
  $TRACKER_SEARCH --disable-color --disable-snippets "$1" 2>/dev/null | sed -n "s|^ *file://$logs/||p" | LC_ALL=C sort
}
expect "search 保存" "$(search 保存)" "crlf_thread.dat
euc_jp_thread.dat
kako/1175386530.dat.gz"
# examples/' past log of two gzip members: a word of its second member.
expect "search 夜店" "$(search 夜店)" "kako/1175000400.dat.gz"
expect "search 寿限無" "$(search 寿限無)" "kako/1173938400.dat"
expect "search 織姫" "$(search 織姫)" "UPPER_CASE_EXTENSION.DAT"
expect "search 陽炎" "$(search 陽炎)" "shitaraba_thread.dat"
expect "search 髙橋" "$(search 髙橋)" "cp932_extensions_thread.dat"
for word in "${refused_words[@]}"; do
  expect "search $word" "$(search "$word")" ""
done

[ "$failures" -eq 0 ] && echo "tracker: all checks passed"
exit $((failures > 0))
