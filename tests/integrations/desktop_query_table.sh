#!/usr/bin/env bash
# What a user finds by what they type, with the real Baloo and Tracker headless (each in a D-Bus
# session and home of its own under WORK_DIR): examples/' logs, a log of close to the 1 MiB read
# limit whose last post holds words found nowhere else, and other programs' .dat files (a PNG, a
# SQLite database, a PDF). Prints the table of queries (whole word, compound, each part, a word
# inside a sentence, width variants, the last post's words) and what each indexer found, checks
# the rows that must hold, that the other programs' files keep their types and metadata, and that
# once the long log is cut to half, Tracker no longer finds the words of its lost half.
#   tests/integrations/desktop_query_table.sh QT_PLUGIN_PATH MODULE_DIR RULE_DIR MIME_XML WORK_DIR
# The indexers' commands come from desktop_test_support.sh (BALOOSEARCH, TRACKER_SEARCH, ...).
set -u
usage="usage: desktop_query_table.sh QT_PLUGIN_PATH MODULE_DIR RULE_DIR MIME_XML WORK_DIR"
plugin_path=$(realpath "${1:?$usage}")
module_dir=$(realpath "${2:?$usage}")
rule_dir=$(realpath "${3:?$usage}")
mime_xml=$(realpath "${4:?$usage}")
work=$(realpath -m "${5:?$usage}")
source "$(dirname "$0")/desktop_test_support.sh"
logs=$work/logs

# The queries: QUERY|WHAT IT SHOWS|THE FILES IT MUST FIND ("?" where it is measured, not held)
# and, where Tracker's differ, |THE FILES TRACKER MUST FIND.
queries=(
  "保存|a whole word inside a sentence|crlf_thread.dat euc_jp_thread.dat kako/1175386530.dat.gz"
  "逃げ水|a word inside a sentence|shitaraba_thread.dat"
  "文字化け|a compound of two ICU words|euc_jp_thread.dat kako/1175386530.dat.gz shift_jis_thread.dat thread_without_extension"
  "文字|its first part|cp932_extensions_thread.dat euc_jp_thread.dat kako/1175386530.dat.gz shift_jis_thread.dat thread_without_extension"
  "化け|its second part|euc_jp_thread.dat kako/1175386530.dat.gz shift_jis_thread.dat thread_without_extension"
  "符号化方式|a compound of three ICU words|shift_jis_thread.dat thread_without_extension"
  "スレッド|katakana inside a sentence|shift_jis_thread.dat thread_without_extension"
  "ログ|katakana, full width|?"
  "ﾛｸﾞ|the same, half width|?"
  "ｻﾝﾌﾟﾙ|half width, as written|?"
  "サンプル|the same, full width|?"
  "ＡＢＣ|Latin, full width, as written|?"
  "ABC|the same, ASCII|?"
  "檸檬|a word of the last post alone|long_thread.dat"
  "zephyrquartz|a Latin word of the last post alone|long_thread.dat"
  # Tracker's stock text extractor reads only the names of its text-allowlist (*.txt).
  "mirage|another program's UTF-8 text named .dat, a .txt|notes.txt settings.dat|notes.txt"
)
# The search forms: NAME|COMMAND PREFIX; the query follows the prefix.
forms=("baloo typed|" "baloo content=|content=" "tracker|")

# make_long_log FILE: a Shift_JIS log of close to 1 MiB (the read limit) and some 300,000 words,
# with width variants in a post at its middle; its last post alone holds 檸檬 and zephyrquartz.
make_long_log() {
  local i posts=6900
  {
    printf '名無しさん<>sage<>2007/05/01(火) 00:00:00 ID:Long0000<> 長いログの試験です。 <>長いログの試験スレ\n'
    for ((i = 2; i < posts; i++)); do
      if [ $i -eq $((posts / 2)) ]; then
        printf '名無しさん<><>2007/05/01(火) 12:00:00 ID:Width%03d<> 半角のｻﾝﾌﾟﾙと全角のＡＢＣを書きます。 <>\n' $((i % 1000))
        continue
      fi
      printf '名無しさん<>sage<>2007/05/01(火) %02d:%02d:%02d ID:Post%04d<> 第%d回の投稿です。今日は天気が良いので散歩に出かけました。 <br> 道端の花がきれいでした。 <>\n' \
        $((i / 3600 % 24)) $((i / 60 % 60)) $((i % 60)) $((i % 10000)) $i
    done
    printf '名無しさん<>sage<>2007/05/02(水) 00:00:00 ID:LastPost<> 最後の投稿だけに檸檬とzephyrquartzを書きます。 <>\n'
  } | iconv -f UTF-8 -t CP932 >"$1"
}

# make_other_programs_files FOLDER: files of other programs named .dat, made with the machine's
# tools: a 7 by 5 PNG, a SQLite database, a PDF of one page, a UTF-8 text.
make_other_programs_files() {
  convert -size 7x5 xc:red "png:$1/image.dat"
  sqlite3 "$1/places.dat" 'CREATE TABLE place (name TEXT); INSERT INTO place VALUES ("x");'
  printf '%%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 100]>>endobj\ntrailer<</Root 1 0 R>>\n%%%%EOF\n' >"$1/manual.dat"
  printf 'volume=3\nlevel=the mirage\n' >"$1/settings.dat"
}

# hits FILE...: the paths among FILE... under the folder, relative to it, sorted, on one line.
hits() { sed -n "s|^ *\(file://\)\{0,1\}$logs/||p" | LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//'; }

# Inside an indexer's session: index the folder, run every query in every form of that indexer,
# and write "FORM<TAB>QUERY<TAB>HITS" lines, then "size<TAB>INDEXER<TAB>KiB", to results.
if [ "${KELVRA_PHASE:-}" = baloo ]; then
  baloo_start "$work/baloo_file.log"
  baloo_wait "$logs" || exit 1
  for row in "${queries[@]}"; do
    query=${row%%|*}
    printf 'baloo typed\t%s\t%s\n' "$query" "$($BALOOSEARCH "$query" 2>/dev/null | hits)"
    printf 'baloo content=\t%s\t%s\n' "$query" "$($BALOOSEARCH "content=$query" 2>/dev/null | hits)"
  done
  $BALOOCTL indexSize >"$work/baloo_index_size.txt" 2>/dev/null
  for file in image.dat places.dat manual.dat; do
    printf 'show\t%s\t%s\n' "$file" "$($BALOOSHOW -x "$logs/$file" 2>/dev/null | tr '\n\t' '  ')"
  done
  exit 0
fi
# tracker_search WORD: the files Tracker finds by WORD, as hits gives them.
tracker_search() { $TRACKER_SEARCH --disable-color --disable-snippets "$1" 2>/dev/null | hits; }
if [[ ${KELVRA_PHASE:-} == tracker* ]]; then
  tracker_start "$work/tracker-miner-fs-$KELVRA_PHASE.log" || exit 1
fi
if [ "${KELVRA_PHASE:-}" = tracker_change ]; then
  # The long log cut to its first half with a new last post, as when a log is replaced by an
  # older copy: the text parts past the half must go with the old text.
  settled() { tracker_normal_priority; tracker_idle; }
  wait_until "$indexer_deadline" settled || { echo "FAIL: Tracker did not settle in $indexer_deadline s" >&2; exit 1; }
  { head -n 3450 "$logs/long_thread.dat"
    printf '名無しさん<>sage<>2007/05/02(水) 00:00:00 ID:HalfLast<> 半分で終わるログの柚子 <>\n' | iconv -f UTF-8 -t CP932
  } >"$work/half.dat"
  cp "$work/half.dat" "$logs/long_thread.dat"
  changed() { tracker_normal_priority; [ "$(tracker_search 柚子)" = long_thread.dat ] && tracker_idle; }
  wait_until "$indexer_deadline" changed || { echo "FAIL: Tracker did not index the changed log in $indexer_deadline s" >&2; exit 1; }
  for query in 柚子 檸檬 zephyrquartz; do
    printf 'changed\t%s\t%s\n' "$query" "$(tracker_search "$query")"
  done
  exit 0
fi
if [ "${KELVRA_PHASE:-}" = tracker ]; then
  tracker_wait "$logs" "$(($(log_titles | wc -l) + 1))" || exit 1
  for row in "${queries[@]}"; do
    query=${row%%|*}
    printf 'tracker\t%s\t%s\n' "$query" "$(tracker_search "$query")"
  done
  printf 'png width\t%s\n' "$(tracker_sparql "SELECT ?w WHERE { ?i nie:isStoredAs <file://$logs/image.dat> ; nfo:width ?w }")"
  printf 'pdf pages\t%s\n' "$(tracker_sparql "SELECT ?n WHERE { ?i nie:isStoredAs <file://$logs/manual.dat> ; nfo:pageCount ?n }")"
  exit 0
fi

for tool in "$BALOO_FILE" $BALOOCTL ${BALOOSEARCH%% *} ${BALOOSHOW%% *} "$TRACKER_MINER" ${TRACKER_SEARCH%% *} gio mimetype \
  convert sqlite3 iconv gdbus gsettings dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool not found (scripts/setup installs it)" >&2; exit 1; }
done
make_log_folder "$logs"
make_long_log "$logs/long_thread.dat"
make_other_programs_files "$logs"
echo "long_thread.dat: $(stat -c %s "$logs/long_thread.dat") bytes"
results=$work/results
: >"$results"
(
  private_home "$work/baloo" "$mime_xml" >/dev/null || exit 1
  baloo_settings "$logs" "$plugin_path"
  KELVRA_PHASE=baloo exec dbus-run-session -- "$0" "$@" >>"$results"
) || fail "the Baloo run"
(
  private_home "$work/tracker" "$mime_xml" >/dev/null || exit 1
  # D-Bus starts the extractor with the environment the session began with.
  # shellcheck disable=SC2046 # two folders
  tracker_settings "$logs" $(tracker_extractors "$work/tracker" "$module_dir" "$rule_dir")
  # The types GLib and xdg-mime's generic path give other programs' files.
  for file in image.dat:image/png places.dat:application/vnd.sqlite3 manual.dat:application/pdf \
    settings.dat:text/plain long_thread.dat:application/x-2ch-dat; do
    printf 'type\t%s\t%s %s\n' "${file%%:*}" \
      "$(gio info -a standard::content-type "$logs/${file%%:*}" | sed -n 's/^ *standard::content-type: //p')" \
      "$(mimetype -b "$logs/${file%%:*}")"
  done >>"$results"
  KELVRA_PHASE=tracker dbus-run-session -- "$0" "$@" >>"$results" || exit 1
  # The store once the miner has closed it.
  du -sk "$XDG_CACHE_HOME/tracker3/files" >"$work/tracker_store_size.txt"  # 3.4's and 3.8's
  KELVRA_PHASE=tracker_change dbus-run-session -- "$0" "$@" >>"$results" || exit 1
) || fail "the Tracker run"

# found FORM QUERY: what FORM found by QUERY; the rows it must find and did not, in missed.
missed=()
found() { awk -F'\t' -v f="$1" -v q="$2" '$1 == f && $2 == q { print $3 }' "$results"; }

printf '\n| query | what it shows |'
for form in "${forms[@]}"; do printf ' %s |' "${form%%|*}"; done
printf '\n|---|---|---|---|---|\n'
for row in "${queries[@]}"; do
  IFS='|' read -r query what expected tracker_expected <<<"$row"
  printf '| %s | %s |' "$query" "$what"
  for form in "${forms[@]}"; do
    name=${form%%|*}
    got=$(found "$name" "$query")
    printf ' %s |' "${got:--}"
    want=$expected
    [ "$name" = tracker ] && want=${tracker_expected:-$expected}
    [ "$want" = "?" ] && continue
    # What each release promises: Tracker finds every row; Baloo of KDE Frameworks 5 through
    # content=, Baloo 6 through the query as typed.
    case "$name:$BALOO_FRAMEWORKS" in
      tracker:* | "baloo content=:5" | "baloo typed:6") ;;
      *) continue ;;
    esac
    [ "$got" = "$want" ] || missed+=("$name $query found [$got], expected [$want]")
  done
  printf '\n'
done
for row in "${missed[@]}"; do fail "$row"; done
echo
echo "Baloo's index ($BALOOCTL indexSize): $(tr -s ' \n' ' ' <"$work/baloo_index_size.txt" 2>/dev/null)"
echo "Tracker's store (du -sk): $(cut -f1 "$work/tracker_store_size.txt" 2>/dev/null) KiB"

while IFS=$'\t' read -r _ file types; do
  expected=$(sed -n "s/^$file:\([^ ]*\)$/\1/p" <<<"image.dat:image/png
places.dat:application/vnd.sqlite3
manual.dat:application/pdf
settings.dat:text/plain
long_thread.dat:application/x-2ch-dat")
  expect "types of $file (gio, mimetype)" "$types" "$expected $expected"
done < <(grep '^type' "$results")
# A changed log: what it no longer holds is no longer found.
expect "changed log: 柚子, 檸檬, zephyrquartz" "$(awk -F'\t' '$1 == "changed" { print $2 "=" $3 }' "$results")" \
  "柚子=long_thread.dat
檸檬=
zephyrquartz="
# Their metadata: the stock extractors still read them.
expect "PNG width in Tracker" "$(awk -F'\t' '$1 == "png width" { print $2 }' "$results")" 7
expect "PDF pages in Tracker" "$(awk -F'\t' '$1 == "pdf pages" { print $2 }' "$results")" 1
grep -q "^show	image.dat	.*Width: 7" "$results" || fail "Baloo has no width of image.dat: $(grep '^show	image.dat' "$results")"
grep -q "^show	manual.dat	.*Page Count: 1" "$results" || fail "Baloo has no page count of manual.dat: $(grep '^show	manual.dat' "$results")"

[ "$failures" -eq 0 ] && echo "desktop query table: all checks passed"
exit $((failures > 0))
