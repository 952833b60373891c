# Shared by the desktop tests and scripts/desktop-demo (sourced): the commands of this Debian
# release's indexers, the folder of files the tests index, the private home and D-Bus session an
# indexer runs in, and waiting for an indexer to finish.

# The indexers' commands on the release this runs on: Debian 12 has KDE Frameworks 5 and
# Tracker 3.4 (tracker-miners), Debian 13 KDE Frameworks 6 and Tracker 3.8 (LocalSearch and
# TinySPARQL). The commands of two words are meant to be split: use them unquoted.
#   BALOO_FILE      the Baloo file indexer daemon
#   BALOOCTL BALOOSEARCH BALOOSHOW
#   TRACKER_MINER   the file miner daemon (on 3.8 it runs the extractor itself)
#   TRACKER_EXTRACT_SERVICE  the extractor's own D-Bus name (3.4), empty where there is none
#   TRACKER_FILES_SERVICE    the miner's D-Bus name, whose store the queries read
#   TRACKER_SEARCH  "tracker3 search" or "localsearch search"
#   TRACKER_SPARQL  "tracker3 sparql" or "tinysparql query" (both take --dbus-service and -q)
#   BALOO_FRAMEWORKS  the KDE Frameworks of that Baloo: 5 cuts a typed query at Qt's word
#                     boundaries, which give no word for kanji and hiragana; 6 makes it a term
#                     (a prefix query from 3 bytes on)
#   TRACKER_STOCK_MODULES_DIR TRACKER_STOCK_RULES_DIR  Tracker's own extract modules and rules
if command -v baloosearch6 >/dev/null 2>&1; then
  BALOO_FILE=/usr/lib/x86_64-linux-gnu/libexec/kf6/baloo_file BALOO_FRAMEWORKS=6
  BALOOCTL=balooctl6 BALOOSEARCH=baloosearch6 BALOOSHOW=balooshow6
else
  BALOO_FILE=/usr/lib/x86_64-linux-gnu/libexec/baloo_file BALOO_FRAMEWORKS=5
  BALOOCTL=balooctl BALOOSEARCH=baloosearch BALOOSHOW=balooshow
fi
if [ -x /usr/libexec/localsearch-3 ]; then
  TRACKER_MINER=/usr/libexec/localsearch-3 TRACKER_EXTRACT_SERVICE=
  TRACKER_SEARCH="localsearch search" TRACKER_SPARQL="tinysparql query"
  TRACKER_STOCK_MODULES_DIR=/usr/lib/x86_64-linux-gnu/localsearch-3.0/extract-modules
  TRACKER_STOCK_RULES_DIR=/usr/share/localsearch3/extract-rules
else
  TRACKER_MINER=/usr/libexec/tracker-miner-fs-3 TRACKER_EXTRACT_SERVICE=org.freedesktop.Tracker3.Miner.Extract
  TRACKER_SEARCH="tracker3 search" TRACKER_SPARQL="tracker3 sparql"
  TRACKER_STOCK_MODULES_DIR=/usr/lib/x86_64-linux-gnu/tracker-miners-3.0/extract-modules
  TRACKER_STOCK_RULES_DIR=/usr/share/tracker3-miners/extract-rules
fi
TRACKER_FILES_SERVICE=org.freedesktop.Tracker3.Miner.Files

# make_log_folder FOLDER: examples/' logs and refused files (Shift_JIS and EUC-JP, CR LF, a
# subfolder, .DAT, a gzip-compressed log) and files of other kinds beside them: another
# program's binary .dat, a .txt and a .c file holding "<>", and a log without an extension
# (typed by its content, so a log too).
make_log_folder() {
  local folder=$1 examples
  examples=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../examples" && pwd)
  rm -rf "$folder"
  mkdir -p "$folder"
  cp -r "$examples"/*.dat "$examples"/*.DAT "$examples/kako" "$folder/"
  printf '\x00\x01\x02\x03DATA\xff\xfe\x00\x10<>\x00\x00\x8e\x9f\x88\x9f' >"$folder/game_save.dat"
  printf 'Meeting notes<>agenda\nrecord the mirage talk\n' >"$folder/notes.txt"
  printf '#include <stdio.h>\nint main(void) { puts("<>"); return 0; }\n' >"$folder/hello.c"
  cp "$examples/shift_jis_thread.dat" "$folder/thread_without_extension"
  # A past log compressed with gzip, as log archives keep them.
  gzip -9nc "$examples/euc_jp_thread.dat" >"$folder/kako/1175386530.dat.gz"
}

# private_home DIR MIME_XML: a home of its own under DIR (emptied first) for an indexer and the
# D-Bus session it starts in, exported so that services the session starts inherit it, with a
# MIME database that holds MIME_XML beside the system's.
private_home() {
  local dir=$1 mime_xml=$2
  rm -rf "$dir"
  mkdir -p "$dir/home" "$dir/tmp" "$dir/runtime"
  chmod 700 "$dir/runtime"
  export HOME=$dir/home
  export XDG_CONFIG_HOME=$dir/home/.config XDG_DATA_HOME=$dir/home/.local/share
  export XDG_CACHE_HOME=$dir/home/.cache XDG_RUNTIME_DIR=$dir/runtime TMPDIR=$dir/tmp
  unset DBUS_SESSION_BUS_ADDRESS
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/mime/packages" "$XDG_CACHE_HOME"
  cp "$mime_xml" "$XDG_DATA_HOME/mime/packages/"
  update-mime-database "$XDG_DATA_HOME/mime"
}

# wait_until SECONDS COMMAND...: runs COMMAND every half second until it succeeds; fails when
# SECONDS have passed without. The pause only spaces the polls: what ends the wait is COMMAND.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.5
  done
}

# How long an indexer may take to index a test's folder: generous, so that a loaded 2-core
# machine still finishes (an idle one takes seconds; Tracker 3.4 once took 473 s on two
# overloaded cores); a wait that ends here fails and says what the indexer was doing. The tests'
# CTest TIMEOUT lies above it (tests/integrations/CMakeLists.txt).
indexer_deadline=1200

# baloo_settings FOLDER PLUGIN_PATH: Baloo, in the private home, indexes FOLDER's contents with
# the KDE plugins found under PLUGIN_PATH (as QT_PLUGIN_PATH).
baloo_settings() {
  export QT_PLUGIN_PATH=$2 QT_QPA_PLATFORM=offscreen
  printf '[General]\nfolders[$e]=%s/\nonly basic indexing=false\n\n[Basic Settings]\nIndexing-Enabled=true\n' \
    "$1" >"$XDG_CONFIG_HOME/baloofilerc"
}

# baloo_start LOG: starts the file indexer in this D-Bus session, its output to LOG, and stops it
# when the shell exits.
baloo_start() {
  "$BALOO_FILE" >"$1" 2>&1 &
  indexer=$!
  trap 'kill $indexer 2>/dev/null; wait $indexer 2>/dev/null' EXIT
}

# baloo_indexed FOLDER: every file and folder of FOLDER is in the index, no content waits and
# the indexer is idle.
baloo_indexed() {
  local status files
  files=$(find "$1" | wc -l)
  status=$($BALOOCTL status 2>/dev/null)
  grep -qx 'Indexer state: Idle' <<<"$status" &&
    grep -qx 'Files waiting for content indexing: 0' <<<"$status" &&
    [ "$(sed -n 's/^Total files indexed: //p' <<<"$status")" -ge "$files" ]
}

# baloo_wait FOLDER: waits until FOLDER is indexed; fails with Baloo's status when it is not
# within the deadline.
baloo_wait() {
  wait_until "$indexer_deadline" baloo_indexed "$1" && return
  echo "FAIL: Baloo did not finish in $indexer_deadline s: $($BALOOCTL status 2>&1 | grep -v KLocalized | tr '\n' ' ')" >&2
  return 1
}

# tracker_settings FOLDER MODULE_DIR RULE_DIR: Tracker, in the private home, indexes FOLDER
# recursively with the modules of MODULE_DIR and the rules of RULE_DIR (on 3.8 with the stock
# folder rule, which it cannot do without; tracker_extractors gives folders with all the stock
# ones). D-Bus starts Tracker's services with the environment the session began with: call this
# before the session starts.
tracker_settings() {
  local rules=$3
  if [ -z "$TRACKER_EXTRACT_SERVICE" ]; then
    # Tracker 3.8 extracts folders too, by the stock folder rule, and stalls on a folder without
    # one: the rules are RULE_DIR's and that one, in a folder of the home. Of the system's own
    # folder (the packages' test) only the thread-log rule, as of the build tree's.
    rules=$HOME/extract-rules
    mkdir -p "$rules"
    if [ "$(realpath "$3")" = "$TRACKER_STOCK_RULES_DIR" ]; then
      cp "$3/10-kelvra.rule" "$rules/"
    else
      cp -L "$3"/*.rule "$rules/"
    fi
    [ -e "$rules/10-folder.rule" ] || cp "$TRACKER_STOCK_RULES_DIR/10-folder.rule" "$rules/"
    # Its extractor runs sandboxed (Landlock): it may read the system's folders, the indexed
    # ones and those of LD_LIBRARY_PATH (for trees under development) only, and types each file
    # again itself; so the module's and the rules' folders and the home's MIME database are
    # named there. Nothing links a library by their names.
    export LD_LIBRARY_PATH=$2:$rules:$XDG_DATA_HOME/mime${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
  fi
  export GSETTINGS_BACKEND=keyfile TRACKER_EXTRACTORS_DIR=$2 TRACKER_EXTRACTOR_RULES_DIR=$rules
  local schema=org.freedesktop.Tracker3.Miner.Files
  gsettings set $schema index-recursive-directories "['$1']"
  gsettings set $schema index-single-directories "[]"
  # Debian 12's miner also indexes applications unless told not to; 3.8 has no such setting.
  if gsettings list-keys $schema | grep -qx index-applications; then
    gsettings set $schema index-applications false
  fi
  gsettings set $schema initial-sleep 0
}

# tracker_status_of NAME: the GetStatus of Tracker's D-Bus service NAME, e.g. "('Idle',)".
tracker_status_of() {
  gdbus call --session --dest "$1" --object-path /org/freedesktop/Tracker3/Miner/${1##*.Miner.} \
    --method org.freedesktop.Tracker3.Miner.GetStatus 2>/dev/null
}

# tracker_start LOG: starts the miner in this D-Bus session, its output to LOG, stops it when the
# shell exits, and waits until it holds its name (until then a query would have D-Bus start a
# second one).
tracker_start() {
  "$TRACKER_MINER" -s 0 >"$1" 2>&1 &
  indexer=$!
  trap 'kill $indexer 2>/dev/null; wait $indexer 2>/dev/null' EXIT
  owned() {
    [ "$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
          --method org.freedesktop.DBus.NameHasOwner $TRACKER_FILES_SERVICE 2>/dev/null)" = "(true,)" ]
  }
  # At the normal priority from the start (the waits lift it again for what starts later).
  wait_until "$indexer_deadline" owned && { tracker_normal_priority; return; }
  echo "FAIL: $TRACKER_MINER did not start: $(tail -n 3 "$1")" >&2
  return 1
}

# children PID: the processes PID started.
children() { cat /proc/"$1"/task/*/children 2>/dev/null | tr ' ' '\n' | sed '/^$/d'; }

# tracker_normal_priority: every thread of this session's Tracker processes (the miner, what it
# started, and what this session's D-Bus started: 3.4's extractor) back at the normal scheduling
# policy, nice value and I/O class. Tracker puts its miner and extractor at the idle policy
# (SCHED_IDLE, nice 19, idle I/O), where any other work on the machine stops them: on a loaded machine they would not
# finish within any deadline, and what the tests check is what they index, not how they yield.
tracker_normal_priority() {
  local bus pid tid
  bus=$(for pid in $(children "$PPID"); do [ "$(cat /proc/"$pid"/comm 2>/dev/null)" = dbus-daemon ] && echo "$pid"; done)
  for pid in "$indexer" $(children "$indexer") ${bus:+$(children "$bus")}; do
    for tid in $(ls /proc/"$pid"/task 2>/dev/null); do
      chrt --other -p 0 "$tid" >/dev/null 2>&1
      renice -n 0 -p "$tid" >/dev/null 2>&1
      ionice -c 2 -n 4 -p "$tid" >/dev/null 2>&1
    done
  done
  return 0
}

# tracker_idle: the miner, and the extractor where it is a service of its own, are idle.
tracker_idle() {
  [ "$(tracker_status_of $TRACKER_FILES_SERVICE)" = "('Idle',)" ] &&
    { [ -z "$TRACKER_EXTRACT_SERVICE" ] || [ "$(tracker_status_of $TRACKER_EXTRACT_SERVICE)" = "('Idle',)" ]; }
}

# tracker_sparql QUERY: the rows of QUERY on the miner's store, "VALUE, VALUE", sorted.
tracker_sparql() {
  $TRACKER_SPARQL --dbus-service $TRACKER_FILES_SERVICE -q "$1" 2>/dev/null | sed -n 's/^  //p' | LC_ALL=C sort
}

# tracker_titles FOLDER: the files under FOLDER that hold a title and their titles,
# "PATH<TAB>TITLE" with PATH relative to FOLDER, sorted.
tracker_titles() {
  tracker_sparql "SELECT ?url ?title WHERE { ?content nie:isStoredAs ?file ; nie:title ?title . ?file nie:url ?url .
                  FILTER (STRSTARTS(?url, 'file://$1/')) }" | sed "s|^file://$1/||; s|, |\t|"
}

# tracker_knows FOLDER: the miner's store holds every file and folder under FOLDER.
tracker_knows() {
  local known
  known=$(tracker_sparql "SELECT (COUNT(?file) AS ?n) WHERE { ?file a nfo:FileDataObject ; nie:url ?url .
                          FILTER (STRSTARTS(?url, 'file://$1/')) }")
  [ "${known:-0}" -ge "$(find "$1" -mindepth 1 | wc -l)" ]
}

# tracker_wait FOLDER COUNT: waits until COUNT files under FOLDER have their titles and Tracker
# is idle; fails with its status when that is not so within the deadline.
tracker_wait() {
  local folder=$1 count=$2
  done_indexing() {
    tracker_normal_priority
    [ "$(tracker_titles "$folder" | wc -l)" -ge "$count" ] && tracker_idle
  }
  wait_until "$indexer_deadline" done_indexing && return
  echo "FAIL: Tracker did not finish in $indexer_deadline s (miner $(tracker_status_of $TRACKER_FILES_SERVICE)," \
    "extractor ${TRACKER_EXTRACT_SERVICE:+$(tracker_status_of $TRACKER_EXTRACT_SERVICE)}; titles: $(tracker_titles "$folder"))" >&2
  return 1
}

# The logs of make_log_folder with their titles, "PATH<TAB>TITLE", sorted.
log_titles() {
  printf '%s\t%s\n' \
    UPPER_CASE_EXTENSION.DAT 七夕の願い事スレ \
    cp932_extensions_thread.dat 機種依存文字を語るスレ \
    crlf_thread.dat 改行コードの実験スレ \
    euc_jp_thread.dat 過去ログ倉庫の整理スレ \
    kako/1173938400.dat 落語好きが集まるスレ \
    kako/1175000400.dat.gz 花火大会の思い出スレ \
    kako/1175386530.dat.gz 過去ログ倉庫の整理スレ \
    shift_jis_thread.dat 文字コードについて語るスレ \
    shitaraba_thread.dat したらば陽炎スレ \
    thread_without_extension 文字コードについて語るスレ
}

# The files of make_log_folder that give no title or text of ours: refused logs, another
# program's .dat.
files_without_title() {
  printf '%s\n' game_save.dat refused_ascii_thread.dat refused_no_line_feed.dat \
    refused_no_title_separator.dat refused_utf8_thread.dat
}

# Words that only files without a title of ours hold: found in no index.
refused_words=(蜃気楼 竜巻 雪崩 quicksilver)

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# expect NAME GOT EXPECTED: GOT is EXPECTED.
expect() {
  [ "$2" = "$3" ] || fail "$1 gave
[$2]
expected
[$3]"
}

# tracker_extractors DIR MODULE_DIR RULE_DIR: folders in DIR that hold the stock extract modules
# and rules beside ours, for tracker_settings; prints "MODULES RULES".
tracker_extractors() {
  local dir=$1
  mkdir -p "$dir/modules" "$dir/rules"
  # Ours copied: Tracker 3.8's sandbox checks where a link leads, and reads the system's folders
  # and those named for it, not the build tree's.
  ln -sf "$TRACKER_STOCK_MODULES_DIR"/* "$dir/modules/"
  ln -sf "$TRACKER_STOCK_RULES_DIR"/* "$dir/rules/"
  cp -f "$2"/* "$dir/modules/"
  cp -f "$3"/* "$dir/rules/"
  echo "$dir/modules $dir/rules"
}
