#!/usr/bin/env bash
# GNOME's Tracker indexing thread logs headless, with the real tracker-miner-fs-3 and
# tracker-extract-3 in a D-Bus session and home of their own, the extract module and its rule
# found through TRACKER_EXTRACTORS_DIR and TRACKER_EXTRACTOR_RULES_DIR: every file's type as GLib
# sees it (gio info), every log's nie:title, a word of a post found by tracker3 search, nothing
# of refused files or of another program's .dat.
#   tests/integrations/tracker_test.sh MODULE_DIR RULE_DIR MIME_XML WORK_DIR   (WORK_DIR is emptied first)
set -u
usage="usage: tracker_test.sh MODULE_DIR RULE_DIR MIME_XML WORK_DIR"
module_dir=$(realpath "${1:?$usage}")
rule_dir=$(realpath "${2:?$usage}")
mime_xml=$(realpath "${3:?$usage}")
work=$(realpath -m "${4:?$usage}")
source "$(dirname "$0")/desktop_test_support.sh"
miner=/usr/libexec/tracker-miner-fs-3
logs=$work/logs
files_service=org.freedesktop.Tracker3.Miner.Files

if [ -z "${KELVRA_IN_SESSION:-}" ]; then
  for tool in "$miner" tracker3 gio gsettings gdbus dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool not found (scripts/setup installs tracker-miner-fs)" >&2; exit 1; }
  done
  make_log_folder "$logs"
  private_home "$work/session" "$mime_xml" || exit 1
  # D-Bus starts tracker-extract-3 with the environment the session began with.
  export GSETTINGS_BACKEND=keyfile TRACKER_EXTRACTORS_DIR=$module_dir TRACKER_EXTRACTOR_RULES_DIR=$rule_dir
  schema=org.freedesktop.Tracker3.Miner.Files
  gsettings set $schema index-recursive-directories "['$logs']"
  gsettings set $schema index-single-directories "[]"
  gsettings set $schema index-applications false
  gsettings set $schema initial-sleep 0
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

"$miner" -s 0 >"$work/tracker-miner-fs.log" 2>&1 &
indexer=$!
trap 'kill $indexer 2>/dev/null; wait $indexer 2>/dev/null' EXIT
# Until the miner holds its name, a query would have D-Bus start a second one.
owned() {
  [ "$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner $files_service 2>/dev/null)" = "(true,)" ]
}
wait_until 60 owned || { echo "FAIL: tracker-miner-fs-3 did not start: $(tail -n 3 "$work/tracker-miner-fs.log")" >&2; exit 1; }

# sparql QUERY: the rows of QUERY on the miner's store, "VALUE, VALUE", sorted.
sparql() {
  tracker3 sparql --dbus-service $files_service -q "$1" 2>/dev/null | sed -n 's/^  //p' | LC_ALL=C sort
}
# The files of the folder with a title and their titles, "PATH<TAB>TITLE".
titles() {
  sparql "SELECT ?url ?title WHERE { ?content nie:isStoredAs ?file ; nie:title ?title . ?file nie:url ?url .
          FILTER (STRSTARTS(?url, 'file://$logs/')) }" | sed "s|^file://$logs/||; s|, |\t|"
}
status_of() {
  gdbus call --session --dest "org.freedesktop.Tracker3.Miner.$1" --object-path "/org/freedesktop/Tracker3/Miner/$1" \
    --method org.freedesktop.Tracker3.Miner.GetStatus 2>/dev/null
}
# Done when every log has its title and both the miner and the extractor are idle.
indexed() {
  [ "$(titles | wc -l)" -ge "$(log_titles | wc -l)" ] &&
    [ "$(status_of Files)" = "('Idle',)" ] && [ "$(status_of Extract)" = "('Idle',)" ]
}
if ! wait_until 300 indexed; then
  echo "FAIL: Tracker did not finish in 300 s (miner $(status_of Files), extractor $(status_of Extract); titles: $(titles))" >&2
  exit 1
fi

expect "titles" "$(titles)" "$(log_titles)"
# Only the logs hold text: nothing of refused files or of another program's .dat, which get no
# resource of ours (and, without the stock rules here, no other).
expect "files with text" "$(sparql "SELECT ?url WHERE { ?content nie:isStoredAs ?file ; nie:plainTextContent ?text .
  ?file nie:url ?url . FILTER (STRSTARTS(?url, 'file://$logs/')) }" | sed "s|^file://$logs/||")" "$(log_titles | cut -f1 | LC_ALL=C sort)"
expect "logs as documents" "$(sparql "SELECT ?url WHERE { ?content a nfo:PlainTextDocument ; nie:isStoredAs ?file ; nie:title ?t .
  ?file nie:url ?url . FILTER (STRSTARTS(?url, 'file://$logs/')) }" | sed "s|^file://$logs/||")" "$(log_titles | cut -f1 | LC_ALL=C sort)"

# search WORD: the files tracker3 search finds by WORD, relative to the folder, sorted.
search() {
  tracker3 search --disable-color --disable-snippets "$1" 2>/dev/null | sed -n "s|^ *file://$logs/||p" | LC_ALL=C sort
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
