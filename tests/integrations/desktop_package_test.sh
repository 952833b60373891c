#!/usr/bin/env bash
# The Debian package as it installs: built by CPack from the build tree, checked by lintian (no
# errors), extracted with dpkg-deb into a folder of its own, and the desktop tests run against
# what it holds (its KDE plugin, Tracker module and rule, MIME types and kelvra), so that what
# is tested is what installs.
#   tests/integrations/desktop_package_test.sh BUILD_DIR KDE_EXTRACTOR_TESTS WORK_DIR   (WORK_DIR is emptied first)
set -u
usage="usage: desktop_package_test.sh BUILD_DIR KDE_EXTRACTOR_TESTS WORK_DIR"
build=$(realpath "${1:?$usage}")
extractor_tests=$(realpath "${2:?$usage}")
work=$(realpath -m "${3:?$usage}")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_test_support.sh"

rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { echo "FAIL: cpack exited $?: $(tail -n 5 "$work/cpack.log")" >&2; exit 1; }
deb=$(ls "$work/package"/kelvra_*.deb)

lintian "$deb" >"$work/lintian.log" 2>&1
errors=$(grep '^E: ' "$work/lintian.log")
expect "lintian errors" "$errors" ""

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x exited $?" >&2; exit 1; }
arch_lib=$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
plugin=$arch_lib/qt5/plugins/kf5/kfilemetadata/kfilemetadata_kelvraextractor.so
module=$arch_lib/tracker-miners-3.0/extract-modules/libextract-kelvra.so
rule=$root/usr/share/tracker3-miners/extract-rules/10-kelvra.rule
mime_xml=$root/usr/share/mime/packages/kelvra.xml
for f in "$root/usr/bin/kelvra" "$plugin" "$module" "$rule" "$mime_xml" "$root/usr/share/man/man1/kelvra.1.gz" \
         "$root/usr/share/doc/kelvra/copyright" "$root/usr/share/doc/kelvra/changelog.Debian.gz" \
         "$root/usr/share/kelvra/recoll/mimemap" "$root/usr/share/kelvra/recoll/make_config"; do
  [ -f "$f" ] || fail "the package holds no ${f#$root}"
done
for f in "$root/usr/bin/kelvra" "$plugin" "$module"; do
  readelf -S "$f" 2>/dev/null | grep -qE '\.symtab|\.debug_info' && fail "${f#$root} is not stripped"
done
grep -q 'Permission is hereby granted' "$root/usr/share/doc/kelvra/copyright" || fail "the copyright file holds no licence"
depends=$(dpkg-deb -f "$deb" Depends)
for d in 'tracker-extract (>= 3.4)' 'tracker-extract (<< 3.5)' libkf5filemetadata3 libicu72 libtracker-sparql-3.0-0; do
  grep -qF "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
expect "the packaged kelvra's title" "$("$root/usr/bin/kelvra" html "$here/../../examples/euc_jp_thread.dat" | sed -n 's|.*<title>\(.*\)</title>.*|\1|p')" 過去ログ倉庫の整理スレ

# The desktop tests, on the package's files.
mkdir -p "$work/mime_home/mime/packages"
cp "$mime_xml" "$work/mime_home/mime/packages/" && update-mime-database "$work/mime_home/mime"
QT_PLUGIN_PATH=$arch_lib/qt5/plugins XDG_DATA_HOME=$work/mime_home QT_QPA_PLATFORM=offscreen \
  "$extractor_tests" >"$work/kde_extractor_tests.log" 2>&1 || fail "kde_extractor_tests: $(grep -A3 Failure "$work/kde_extractor_tests.log" | head -n 20)"
"$here/baloo_test.sh" "$arch_lib/qt5/plugins" "$mime_xml" "$work/baloo" || fail "baloo_test on the package"
"$here/tracker_test.sh" "$(dirname "$module")" "$(dirname "$rule")" "$mime_xml" "$work/tracker" || fail "tracker_test on the package"

[ "$failures" -eq 0 ] && echo "package: all checks passed"
exit $((failures > 0))
