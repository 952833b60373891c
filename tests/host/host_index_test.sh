#!/usr/bin/env bash
# The main job through COM agrees with kelvra index. In a Wine prefix of its own, the substitute
# host's registrar and then the component are registered with regsvr32; kelvra-host-index --json
# on a folder then gives, for every dat file, the line the native kelvra index gives for it, uri
# aside, to the last digit of the date. The folder holds examples/ (its gzip-compressed past log,
# which is no dat file, is never handed over), a log over the 1 MiB limit made here, a log
# modified long after it was made, and names examples/ lacks: spaces, Japanese, an upper-case
# extension in a subfolder, an empty file, a folder named like a log and a file that is no log.
# Also the text output, an empty folder, a missing folder, and no component registered.
#   tests/host/host_index_test.sh WINE_RUN_OWN_PREFIX BASE_PREFIX OWN_PREFIX HOST_INDEX REGISTRAR_DLL
#                            COMPONENT_DLL EXAMPLES_DIR NATIVE_KELVRA
set -u
own_prefix_run=$1 base_prefix=$2 prefix=$3 host_index=$4 registrar=$5 component=$6 examples=$7 kelvra=$8
if [ ! -x "$kelvra" ]; then
  echo "SKIP: no native kelvra at $kelvra to compare with: build the native preset first"
  exit 77
fi
source "$(dirname "$0")/../support/cli_test_support.sh"
export LC_ALL=C.UTF-8  # Wine maps file names and arguments through the locale's character set
wine_run="$(dirname "$own_prefix_run")/wine-run"

# wine PROGRAM ARGS...: runs it in the test's prefix (made from the base on first use).
wine() {
  if [ -f "$prefix/system.reg" ]; then "$wine_run" "$prefix" "$@"; else "$own_prefix_run" "$base_prefix" "$prefix" "$@"; fi
}

# host STATUS ARGS...: kelvra-host-index with ARGS, output in $dir/out and $dir/err.
host() {
  local status=$1; shift
  wine "$host_index" "$@" >"$dir/out" 2>"$dir/err" </dev/null
  local got=$?
  [ "$got" -eq "$status" ] || fail "kelvra-host-index $* exited $got, expected $status: $(cat "$dir/err")"
}

wine regsvr32 /s "$registrar" || fail "regsvr32 $registrar exited $?"
wine regsvr32 /s "$component" || fail "regsvr32 $component exited $?"

# --- The folder: copies made here, so that each file's creation and modification fall in the
# same second (Wine reports the modification time as the creation time) --------------------------
logs="$dir/logs"
mkdir -p "$logs"
(cd "$examples" && find . -type f ! -name make_examples -print0 | xargs -0 cp --parents -t "$logs")
mkdir -p "$logs/sub folder/深い" "$logs/folder.dat"
sjis_title='\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x58\x83\x8c\x83\x62\x83\x68'  # 日本語のスレッド
printf "name<>sage<>body<>${sjis_title}\nname<><>body<>\n" > "$logs/with space.dat"
printf "name<>sage<>body<>${sjis_title}\r\n" > "$logs/日本語の名前.dat"
printf "name<>sage<>body<>${sjis_title}\n" > "$logs/sub folder/深い/Mixed.Dat"
printf "name<>sage<>body<>${sjis_title}\n" > "$logs/folder.dat/inside.dat"
printf "name<>sage<>body<>${sjis_title}\n" > "$logs/not_a_log.txt"
: > "$logs/empty.dat"
# Made now, last modified in 2007: the two paths must both give the one time Wine reports.
touch -m -d '2007-03-15 06:00:00 UTC' "$logs/with space.dat"
# A time whose OLE date a sum in plain doubles would round apart in the last bit.
touch -m -d '2026-12-18 23:21:23 UTC' "$logs/日本語の名前.dat"
{ printf "name<>sage<>body<>${sjis_title}\n"; head -c 1048576 /dev/zero | tr '\0' a; } > "$logs/over_limit.dat"

# --- --json: line for line what kelvra index gives ---------------------------------------------
host 1 --json "Z:$logs"
cp "$dir/out" "$dir/com.json"
grep -qE '^[0-9]+ files indexed, [0-9]+ refused, [0-9]+ bytes, [0-9.]+ s, [0-9.]+ MB/s$' "$dir/err" ||
  fail "--json: no summary on stderr: $(cat "$dir/err")"
(cd "$logs" && find . -type f -iname '*.dat' -print0 | xargs -0 "$kelvra" index >"$dir/native.json" 2>/dev/null)
python3 - "$dir/com.json" "$dir/native.json" "Z:$logs" <<'PY' || fail "the COM path and kelvra index disagree"
import json, math, os, re, sys
com_path, native_path, folder = sys.argv[1:]
# kelvra index computes the date as the 32-bit platform does (its sums in extended precision);
# the 64-bit platform sums in doubles, so a 64-bit build's date may differ from it in its last
# bits: by at most KELVRA_DATE_ULPS units in the last place (0, the default: to the last digit).
date_ulps = int(os.environ.get("KELVRA_DATE_ULPS", "0"))
folder = folder.replace("/", "\\") + "\\"
# Each line without its uri, by the file's path below the folder. "uri" is the first member of
# every line.
def lines_by_file(path, relative):
    by_file = {}
    for line in open(path, encoding="utf-8"):
        uri = json.loads(line)["uri"]
        rest = line[line.index(", "):]
        by_file[relative(uri)] = rest
    return by_file

def same(a, b):
    if a is None or b is None:
        return False
    if a == b or date_ulps == 0:
        return a == b
    a_fields, b_fields = json.loads("{" + a[2:]), json.loads("{" + b[2:])
    a_date, b_date = a_fields.pop("last_modified_time", None), b_fields.pop("last_modified_time", None)
    if a_fields != b_fields or (a_date is None) != (b_date is None):
        return False
    return a_date is None or abs(a_date - b_date) <= date_ulps * math.ulp(b_date)

com = lines_by_file(com_path, lambda uri: uri[len(folder):].replace("\\", "/") if uri.startswith(folder) else "?" + uri)
native = lines_by_file(native_path, lambda uri: uri[2:] if uri.startswith("./") else uri)
failed = False
for name in sorted(set(com) | set(native)):
    if not same(com.get(name), native.get(name)):
        print(f"FAIL: {name}:\n  COM:    {com.get(name)}\n  kelvra: {native.get(name)}", file=sys.stderr)
        failed = True
expected = {"kako/1173938400.dat", "with space.dat", "日本語の名前.dat", "sub folder/深い/Mixed.Dat",
            "folder.dat/inside.dat", "empty.dat", "over_limit.dat", "UPPER_CASE_EXTENSION.DAT",
            "shitaraba_thread.dat"}
if not expected <= set(com):
    print(f"FAIL: not handed over: {sorted(expected - set(com))}", file=sys.stderr)
    failed = True
if {"not_a_log.txt", "folder.dat", "kako/1175000400.dat.gz"} & set(com):
    print("FAIL: a file that is no dat file, or a folder, was handed over", file=sys.stderr)
    failed = True
sys.exit(failed)
PY
# The uri is the full Windows path handed to HandleFile, and the files come in sorted order.
grep -qF '{"uri": "Z:'"${logs//\//\\\\}"'\\kako\\1173938400.dat", "last_modified_time": ' "$dir/com.json" ||
  fail "uri is not the full Windows path: $(head -c 300 "$dir/com.json")"
order=$(sed -E 's/^\{"uri": "([^"]*)".*/\1/' "$dir/com.json")
[ "$order" = "$(printf '%s\n' "$order" | LC_ALL=C sort)" ] || fail "files not in sorted order: $order"

# --- The text output: one line per file, then the summary ------------------------------------
host 1 "Z:$logs"
files=$(grep -c . "$dir/com.json")
[ "$(grep -cE '^(indexed|refused)  ' "$dir/out")" = "$files" ] || fail "not one line per file: $(cat "$dir/out")"
grep -qF 'indexed  sub folder\深い\Mixed.Dat  ' "$dir/out" || fail "no line for the subfolder's log: $(cat "$dir/out")"
grep -qF 'title "日本語のスレッド\r"' "$dir/out" || fail "the CR of a CR LF title is not shown: $(cat "$dir/out")"
grep -qF 'refused  over_limit.dat  0x80004005  Invalid dat file of 2ch' "$dir/out" ||
  fail "over_limit.dat not refused with its description: $(cat "$dir/out")"
indexed=$(grep -c '"title": ' "$dir/com.json")
grep -qE "^$indexed files indexed, $((files - indexed)) refused, [0-9]+ bytes, [0-9.]+ s, [0-9.]+ MB/s$" "$dir/out" ||
  fail "summary: $(tail -n 1 "$dir/out")"

# --- Folders with nothing to index, and no folder -------------------------------------------
mkdir "$dir/empty"
host 0 "Z:$dir/empty"
grep -q '^0 files indexed, 0 refused, 0 bytes' "$dir/out" || fail "empty folder: $(cat "$dir/out")"
host 3 "Z:$dir/missing"
grep -q 'no such folder' "$dir/err" || fail "missing folder: $(cat "$dir/err")"
host 2
grep -q '^usage: kelvra-host-index' "$dir/err" || fail "no usage: $(cat "$dir/err")"

# --- Without the component in the host's list there is nothing to index with -----------------
wine regsvr32 /u /s "$component" || fail "regsvr32 /u $component exited $?"
host 3 "Z:$logs"
grep -q 'no component' "$dir/err" || fail "no component: $(cat "$dir/err")"

finish "kelvra-host-index"
