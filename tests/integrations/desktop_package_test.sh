#!/usr/bin/env bash
# The Debian packages of one release as they install (scripts/packages builds them): what each
# holds and depends on, stripped binaries, and the desktop tests run against the files of the
# packages (the KDE plugin, the Tracker module and rule, the MIME types, kelvra), so that what is
# tested is what installs. Without --install the packages are extracted with dpkg-deb into a
# folder of their own; with --install (in the Debian 13 root) they are installed with apt, tested
# where they installed, and removed again at the end.
#   tests/integrations/desktop_package_test.sh [--install] PACKAGE_DIR KDE_EXTRACTOR_TESTS WORK_DIR
#   (WORK_DIR is emptied first)
set -u
install=
[ "${1:-}" = --install ] && { install=1; shift; }
usage="usage: desktop_package_test.sh [--install] PACKAGE_DIR KDE_EXTRACTOR_TESTS WORK_DIR"
packages=$(realpath "${1:?$usage}")
extractor_tests=$(realpath "${2:?$usage}")
work=$(realpath -m "${3:?$usage}")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_test_support.sh"

rm -rf "$work"
mkdir -p "$work"
deb() { ls "$packages/$1"_*.deb 2>/dev/null; }
for p in kelvra kelvra-kde kelvra-gnome; do
  [ -f "$(deb $p)" ] || { echo "FAIL: no package $p in $packages" >&2; exit 1; }
done
version=$(dpkg-deb -f "$(deb kelvra)" Version)
# path PACKAGE NAME: the path (from /) of the file NAME that PACKAGE holds.
path() { dpkg-deb -c "$(deb "$1")" | awk '{ print $6 }' | sed -n "s|^\./|/|; \\|/$2\$|p"; }

if [ -n "$install" ]; then
  root=
  remove() { DEBIAN_FRONTEND=noninteractive apt-get purge -y -q kelvra kelvra-kde kelvra-gnome >/dev/null 2>&1; }
  remove
  trap remove EXIT
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$(deb kelvra)" "$(deb kelvra-kde)" "$(deb kelvra-gnome)" \
    >"$work/apt.log" 2>&1 </dev/null || { echo "FAIL: apt-get install: $(tail -n 5 "$work/apt.log")" >&2; exit 1; }
else
  root=$work/root
  for p in kelvra kelvra-kde kelvra-gnome; do
    dpkg-deb -x "$(deb $p)" "$root" || { echo "FAIL: dpkg-deb -x $p exited $?" >&2; exit 1; }
  done
fi

plugin=$root$(path kelvra-kde kfilemetadata_kelvraextractor.so)
module=$root$(path kelvra-gnome libextract-kelvra.so)
rule=$root$(path kelvra-gnome 10-kelvra.rule)
mime_xml=$root$(path kelvra kelvra.xml)
kelvra=$root/usr/bin/kelvra
for f in "$kelvra" "$plugin" "$module" "$rule" "$mime_xml" "$root/usr/share/man/man1/kelvra.1.gz" \
         "$root/usr/share/kelvra/recoll/mimemap" "$root/usr/share/kelvra/recoll/make_config"; do
  [ -f "$f" ] || fail "the packages hold no ${f#$root}"
done
for p in kelvra kelvra-kde kelvra-gnome; do
  grep -q 'Permission is hereby granted' "$root/usr/share/doc/$p/copyright" 2>/dev/null || fail "$p's copyright file holds no licence"
  [ -f "$root/usr/share/doc/$p/changelog.Debian.gz" ] || fail "$p holds no changelog"
done
for f in "$kelvra" "$plugin" "$module"; do
  readelf -S "$f" 2>/dev/null | grep -qE '\.symtab|\.debug_info' && fail "${f#$root} is not stripped"
done
# The rule names its type's extractor by a hash, without which Tracker 3.8 extracts again and again.
grep -qE '^Hash=[0-9a-f]{64}$' "$rule" || fail "the rule has no Hash: $(cat "$rule")"

# depends PACKAGE PATTERN...: PACKAGE's Depends hold every PATTERN (extended regular expressions).
depends() {
  local p=$1 d; shift
  d=$(dpkg-deb -f "$(deb "$p")" Depends)
  for pattern in "$@"; do
    grep -qE "$pattern" <<<"$d" || fail "$p's Depends lack $pattern: $d"
  done
}
same_kelvra="kelvra \(= ${version//./\\.}\)"
depends kelvra-kde "$same_kelvra" 'libkf[56]filemetadata3' 'libqt[56]core'
depends kelvra-gnome "$same_kelvra" 'tracker-extract \(>= 3\.[0-9]+\)' 'tracker-extract \(<< 3\.[0-9]+\)'
kelvra_depends=$(dpkg-deb -f "$(deb kelvra)" Depends Recommends)
grep -qiE 'qt|kf[56]|tracker|tinysparql|baloo' <<<"$kelvra_depends" && fail "kelvra depends on a desktop: $kelvra_depends"
expect "the packaged kelvra's title" "$("$kelvra" html "$here/../../examples/euc_jp_thread.dat" | sed -n 's|.*<title>\(.*\)</title>.*|\1|p')" 過去ログ倉庫の整理スレ

# The desktop tests, on the packages' files. Qt's plugin folder is the one above kfN/kfilemetadata.
plugin_path=$(dirname "$(dirname "$(dirname "$plugin")")")
mkdir -p "$work/mime_home/mime/packages"
cp "$mime_xml" "$work/mime_home/mime/packages/" && update-mime-database "$work/mime_home/mime"
QT_PLUGIN_PATH=$plugin_path XDG_DATA_HOME=$work/mime_home QT_QPA_PLATFORM=offscreen \
  "$extractor_tests" >"$work/kde_extractor_tests.log" 2>&1 || fail "kde_extractor_tests: $(grep -A3 Failure "$work/kde_extractor_tests.log" | head -n 20)"
"$here/baloo_test.sh" "$plugin_path" "$mime_xml" "$work/baloo" || fail "baloo_test on the packages"
"$here/tracker_test.sh" "$(dirname "$module")" "$(dirname "$rule")" "$mime_xml" "$work/tracker" || fail "tracker_test on the packages"

[ "$failures" -eq 0 ] && echo "packages ($version): all checks passed"
exit $((failures > 0))
