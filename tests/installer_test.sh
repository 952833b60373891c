#!/usr/bin/env bash
# The installer, silently (/S) under Wine in a prefix of its own. Without the host (its
# registrar's class not registered) the registration fails: exit status 2 and nothing left, no
# file, no COM class, no uninstall entry. With the substitute host registered: the DLL under
# Program Files, the class registered, the host's entry, the Add/Remove Programs entry; then the
# uninstaller removes every one of them.
#   tests/installer_test.sh WINE_RUN_OWN_PREFIX BASE_PREFIX OWN_PREFIX SETUP_EXE REGISTRAR_DLL CLSID
set -u
own_prefix_run=$1 base_prefix=$2 prefix=$3 setup=$4 registrar=$5 clsid=$6
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
wine_run="$(dirname "$own_prefix_run")/wine-run"
wine() {
  if [ -f "$prefix/system.reg" ]; then "$wine_run" "$prefix" "$@"; else "$own_prefix_run" "$base_prefix" "$prefix" "$@"; fi
}
# The installer's uninstaller runs a copy of itself and returns; wait for every process.
settle() { WINEPREFIX="$prefix" wineserver -w; }

install_dir="$prefix/drive_c/Program Files/Kelvra"
class_key="HKEY_CLASSES_ROOT\\CLSID\\$clsid"
uninstall_key='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvra'
host_key="HKEY_LOCAL_MACHINE\\Software\\Kelvra\\SubstituteHost\\Components\\$clsid"
has_key() { wine reg query "$1" >/dev/null 2>&1 </dev/null; }

# expect_installed yes|no WHEN: the files and keys the installer makes, all there or all gone.
expect_installed() {
  local want=$1 when=$2 got
  for check in dll uninstaller class uninstall_entry; do
    case $check in
      dll) [ -f "$install_dir/GoogleDesktopComponentKelvra.dll" ] && got=yes || got=no ;;
      uninstaller) [ -f "$install_dir/uninstall.exe" ] && got=yes || got=no ;;
      class) has_key "$class_key\\InprocServer32" && got=yes || got=no ;;
      uninstall_entry) has_key "$uninstall_key" && got=yes || got=no ;;
    esac
    [ "$got" = "$want" ] || fail "$when: $check present: $got, expected $want"
  done
  if [ "$want" = no ] && [ -d "$install_dir" ]; then fail "$when: $install_dir is left: $(ls -A "$install_dir")"; fi
}

# --- Without the host -------------------------------------------------------------------------
# The prefix is copied from the build's, where other tests may have left the classes registered.
wine regsvr32 /u /s "$registrar" </dev/null
wine reg delete "$class_key" /f >/dev/null 2>&1 </dev/null
expect_installed no "before the install"
wine "$setup" /S </dev/null
status=$?
settle
[ "$status" -eq 2 ] || fail "install without the host exited $status, expected 2"
expect_installed no "after a failed install"

# --- With the substitute host ---------------------------------------------------------------
wine regsvr32 /s "$registrar" </dev/null || fail "regsvr32 $registrar exited $?"
wine "$setup" /S </dev/null
status=$?
settle
[ "$status" -eq 0 ] || fail "install exited $status"
expect_installed yes "after the install"
has_key "$host_key" || fail "after the install: the host's list has no entry for $clsid"
inproc=$(wine reg query "$class_key\\InprocServer32" /ve </dev/null 2>/dev/null | tr -d '\r')
case $inproc in
  *'C:\Program Files\Kelvra\GoogleDesktopComponentKelvra.dll'*) ;;
  *) fail "InprocServer32 does not name the installed DLL: $inproc" ;;
esac
quiet=$(wine reg query "$uninstall_key" /v QuietUninstallString </dev/null 2>/dev/null | tr -d '\r')
case $quiet in
  *'"C:\Program Files\Kelvra\uninstall.exe" /S'*) ;;
  *) fail "the uninstall entry's QuietUninstallString: $quiet" ;;
esac

wine 'C:\Program Files\Kelvra\uninstall.exe' /S </dev/null
status=$?
settle
[ "$status" -eq 0 ] || fail "uninstall exited $status"
expect_installed no "after the uninstall"
has_key "$host_key" && fail "after the uninstall: the host's list still has $clsid"

[ "$failures" -eq 0 ] && echo "installer: all checks passed"
exit $((failures > 0))
