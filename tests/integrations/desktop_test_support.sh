# Shared by the desktop tests (sourced): the folder of files they index, and the private home
# that an indexer runs in.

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
# SECONDS have passed without.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.5
  done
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

# The indexers' commands and folders, Debian 12's unless the caller names a release's own.
BALOO_FILE=${BALOO_FILE:-/usr/lib/x86_64-linux-gnu/libexec/baloo_file}
BALOOCTL=${BALOOCTL:-balooctl}
BALOOSEARCH=${BALOOSEARCH:-baloosearch}
BALOOSHOW=${BALOOSHOW:-balooshow}
# The KDE Frameworks of that Baloo: 5 cuts a typed query at Qt's word boundaries, which give no
# word for kanji and hiragana; 6 makes it a term (a prefix query from 3 bytes on).
BALOO_FRAMEWORKS=${BALOO_FRAMEWORKS:-5}
TRACKER_MINER=${TRACKER_MINER:-/usr/libexec/tracker-miner-fs-3}
TRACKER_SEARCH=${TRACKER_SEARCH:-tracker3 search}
TRACKER_SPARQL=${TRACKER_SPARQL:-tracker3 sparql}
TRACKER_FILES_SERVICE=${TRACKER_FILES_SERVICE:-org.freedesktop.Tracker3.Miner.Files}
# The miner's store, under XDG_CACHE_HOME.
TRACKER_STORE=${TRACKER_STORE:-tracker3/files}
TRACKER_STOCK_MODULES_DIR=${TRACKER_STOCK_MODULES_DIR:-/usr/lib/x86_64-linux-gnu/tracker-miners-3.0/extract-modules}
TRACKER_STOCK_RULES_DIR=${TRACKER_STOCK_RULES_DIR:-/usr/share/tracker3-miners/extract-rules}

# baloo_settings FOLDER: Baloo set to index FOLDER's content, in the private home.
baloo_settings() {
  cat >"$XDG_CONFIG_HOME/baloofilerc" <<EOC
[General]
folders[\$e]=$1/
only basic indexing=false

[Basic Settings]
Indexing-Enabled=true
EOC
}

# baloo_indexed FOLDER: every file and folder of FOLDER is in Baloo's index and no content waits.
baloo_indexed() {
  local status files
  files=$(find "$1" | wc -l)
  status=$($BALOOCTL status 2>/dev/null)
  grep -qx 'Indexer state: Idle' <<<"$status" &&
    grep -qx 'Files waiting for content indexing: 0' <<<"$status" &&
    [ "$(sed -n 's/^Total files indexed: //p' <<<"$status")" -ge "$files" ]
}

# tracker_settings FOLDER: Tracker's file miner set to index FOLDER alone, at once.
tracker_settings() {
  local schema=org.freedesktop.Tracker3.Miner.Files
  export GSETTINGS_BACKEND=keyfile
  gsettings set $schema index-recursive-directories "['$1']"
  gsettings set $schema index-single-directories "[]"
  gsettings set $schema index-applications false
  gsettings set $schema initial-sleep 0
}

# tracker_extractors DIR MODULE_DIR RULE_DIR: folders in DIR that hold the stock extract modules
# and rules beside ours, named by TRACKER_EXTRACTORS_DIR and TRACKER_EXTRACTOR_RULES_DIR.
tracker_extractors() {
  local dir=$1
  mkdir -p "$dir/modules" "$dir/rules"
  ln -sf "$TRACKER_STOCK_MODULES_DIR"/* "$2"/* "$dir/modules/"
  ln -sf "$TRACKER_STOCK_RULES_DIR"/* "$3"/* "$dir/rules/"
  export TRACKER_EXTRACTORS_DIR=$dir/modules TRACKER_EXTRACTOR_RULES_DIR=$dir/rules
}

# tracker_status Files|Extract: the miner's or the extractor's status, "('Idle',)" when idle.
tracker_status() {
  gdbus call --session --dest "org.freedesktop.Tracker3.Miner.$1" --object-path "/org/freedesktop/Tracker3/Miner/$1" \
    --method org.freedesktop.Tracker3.Miner.GetStatus 2>/dev/null
}

# tracker_started: the file miner holds its name (until then a query would start a second one).
tracker_started() {
  [ "$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$TRACKER_FILES_SERVICE" 2>/dev/null)" = "(true,)" ]
}

# tracker_sparql QUERY: the rows of QUERY on the miner's store, "VALUE, VALUE", sorted.
tracker_sparql() {
  $TRACKER_SPARQL --dbus-service "$TRACKER_FILES_SERVICE" -q "$1" 2>/dev/null | sed -n 's/^  //p' | LC_ALL=C sort
}
