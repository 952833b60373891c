#!/usr/bin/env bash
# The installer, silently (/S) under Wine in a prefix of its own. Without the host (its
# registrar's class not registered) the registration fails: exit status 2 and nothing left, no
# file, no COM class, no uninstall entry. With the substitute host registered: the DLL under
# Program Files, the class registered, the host's entry, the Add/Remove Programs entry; then the
# uninstaller removes every one of them. A reinstallation that the host refuses, into the same
# folder or another, exits 2 and leaves the installation it found as it was; one into another
# folder that succeeds removes the first folder. The search filter: not installed without
# /FILTER; with it the filter's file, classes and ".dat"'s handler, another program's ".dat"
# handler put back by the uninstaller, also when both DLLs were deleted before (then the
# uninstaller removes the component's keys and host entry through kelvra-server-entry.exe).
# Each state that a run killed part-way leaves, made by hand (set-aside files without the DLL, a
# registration in a folder that no uninstall entry names, a half-moved installation with its
# run's record): the installer ends with one working installation and the uninstaller then leaves
# nothing; the folders above the installation that it created go too (a Japanese path with
# spaces). The DLLs installed carry no debug sections. With a 64-bit base prefix, the same
# installer in a 64-bit prefix installs the 64-bit filter, registered in the 64-bit registry view
# only.
#   tests/host/installer_test.sh WINE_RUN_OWN_PREFIX BASE_PREFIX OWN_PREFIX SETUP_EXE REGISTRAR_DLL CLSID
#                           FILTER_CLSID HANDLER_CLSID IID LIBID APPID [BASE_PREFIX64 OWN_PREFIX64]
set -u
own_prefix_run=$1 base_prefix=$2 prefix=$3 setup=$4 registrar=$5 clsid=$6 filter_clsid=$7 handler_clsid=$8
iid=$9 libid=${10} appid=${11}
base_prefix64=${12:-} prefix64=${13:-}
failures=0
# Wine takes the command line's non-ASCII names (a Japanese /D=) in the locale's encoding.
export LC_ALL=C.UTF-8
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
wine_run="$(dirname "$own_prefix_run")/wine-run"
# The first command of a prefix copies it afresh from its base; the later ones run in the copy.
fresh=yes
wine() {
  if [ "$fresh" = yes ]; then
    fresh=no
    "$own_prefix_run" "$base_prefix" "$prefix" "$@"
  else
    "$wine_run" "$prefix" "$@"
  fi
}
# The installer's uninstaller runs a copy of itself and returns: wait until every process of the
# prefix has ended (the wineserver exits then), for at most 300 s.
settle() {
  WINEPREFIX="$prefix" timeout 300 wineserver -w ||
    fail "$1: the prefix's processes had not ended after 300 s (wineserver -w exited $?)"
}
# run_setup STATUS WHAT PROGRAM ARGS...: runs the installer or uninstaller, waits for it and its
# copies, and checks its exit status.
run_setup() {
  local want=$1 what=$2 status
  shift 2
  wine "$@" </dev/null
  status=$?
  settle "$what"
  [ "$status" -eq "$want" ] || fail "$what exited $status, expected $want"
}

install_dir="$prefix/drive_c/Program Files/Kelvra"
class_key="HKEY_CLASSES_ROOT\\CLSID\\$clsid"
uninstall_key='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvra'
host_key="HKEY_LOCAL_MACHINE\\Software\\Kelvra\\SubstituteHost\\Components\\$clsid"
has_key() { wine reg query "$1" $view >/dev/null 2>&1 </dev/null; }
# The default value of a key (a string), empty when there is none.
default_value() { wine reg query "$1" /ve $view </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/.*(Default) *REG_SZ *//p'; }
view=

filter_key="HKEY_CLASSES_ROOT\\CLSID\\$filter_clsid"
handler_key="HKEY_CLASSES_ROOT\\CLSID\\$handler_clsid"
extension_key='HKEY_CLASSES_ROOT\.dat\PersistentHandler'
foreign_handler='{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}'

# expect_present yes|no WHEN WHAT COMMAND...: WHAT is there when COMMAND succeeds.
expect_present() {
  local want=$1 when=$2 what=$3 got
  shift 3
  "$@" && got=yes || got=no
  [ "$got" = "$want" ] || fail "$when: $what present: $got, expected $want"
}

# expect_filter yes|no WHEN [DLL_PATH]: the filter's file and keys, all there or all gone; when
# there, the class names DLL_PATH and the handler names the class.
expect_filter() {
  local want=$1 when=$2 dll=${3:-} got
  expect_present "$want" "$when" "filter file" test -f "$install_dir/KelvraSearchFilter.dll"
  expect_present "$want" "$when" "filter class" has_key "$filter_key\\InprocServer32"
  expect_present "$want" "$when" "filter handler" has_key "$handler_key"
  [ "$want" = yes ] || return 0
  got=$(default_value "$filter_key\\InprocServer32")
  [ "$got" = "$dll" ] || fail "$when: the filter's InprocServer32 is '$got', expected '$dll'"
  got=$(default_value "$handler_key\\PersistentAddinsRegistered\\{89BCB740-6119-101A-BCB7-00DD010655AF}")
  [ "$got" = "$filter_clsid" ] || fail "$when: the handler's IFilter entry is '$got', expected $filter_clsid"
  got=$(default_value "$extension_key")
  [ "$got" = "$handler_clsid" ] || fail "$when: .dat's PersistentHandler is '$got', expected $handler_clsid"
}

# expect_installed yes|no WHEN: the files and keys the installer makes, all there or all gone.
expect_installed() {
  local want=$1 when=$2
  expect_present "$want" "$when" dll test -f "$install_dir/GoogleDesktopComponentKelvra.dll"
  expect_present "$want" "$when" uninstaller test -f "$install_dir/uninstall.exe"
  expect_present "$want" "$when" class has_key "$class_key\\InprocServer32"
  expect_present "$want" "$when" uninstall_entry has_key "$uninstall_key"
  if [ "$want" = no ] && [ -d "$install_dir" ]; then fail "$when: $install_dir is left: $(ls -A "$install_dir")"; fi
}

# expect_registered_at WHEN WINDOWS_DIR: the class and the host's entry name the DLL in that folder.
expect_registered_at() {
  local when=$1 dll="$2\GoogleDesktopComponentKelvra.dll" got
  got=$(default_value "$class_key\InprocServer32")
  [ "$got" = "$dll" ] || fail "$when: InprocServer32 is '$got', expected '$dll'"
  got=$(wine reg query "$host_key" /v Icon </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/.*Icon *REG_SZ *//p')
  [ "$got" = "$dll,201" ] || fail "$when: the host's entry has the icon '$got', expected '$dll,201'"
}

# expect_no_leftovers WHEN: no file set aside by a reinstallation is left in the install folder.
expect_no_leftovers() {
  local left
  left=$(ls -A "$install_dir" 2>/dev/null | grep '\.previous$')
  [ -z "$left" ] || fail "$1: set-aside files are left: $left"
}

# The keys that the component's registration writes, the type library's included.
component_keys=("$class_key" 'HKEY_CLASSES_ROOT\GoogleDesktopComponentKelvra.IndexKelvra.1'
                'HKEY_CLASSES_ROOT\GoogleDesktopComponentKelvra.IndexKelvra' "HKEY_CLASSES_ROOT\AppID\$appid"
                'HKEY_CLASSES_ROOT\AppID\GoogleDesktopComponentKelvra.DLL' "HKEY_CLASSES_ROOT\TypeLib\$libid"
                "HKEY_CLASSES_ROOT\Interface\$iid")

# expect_no_debug_sections WHEN FILE...: each PE file has no .debug_* section.
expect_no_debug_sections() {
  local when=$1 file sections
  shift
  for file in "$@"; do
    sections=$(objdump -h "$file" 2>&1 | awk '$2 ~ /^\.debug/ { print $2 }' | tr '\n' ' ')
    [ -z "$sections" ] || fail "$when: $(basename "$file") has debug sections: $sections"
  done
}

# --- Without the host -------------------------------------------------------------------------
# The prefix is copied from the build's, where other tests may have left the classes registered.
wine regsvr32 /u /s "$registrar" </dev/null
wine reg delete "$class_key" /f >/dev/null 2>&1 </dev/null
expect_installed no "before the install"
run_setup 2 "install without the host" "$setup" /S
expect_installed no "after a failed install"

# --- With the substitute host ---------------------------------------------------------------
wine regsvr32 /s "$registrar" </dev/null || fail "regsvr32 $registrar exited $?"
run_setup 0 "install" "$setup" /S
expect_installed yes "after the install"
expect_filter no "after an install without /FILTER"
[ -z "$(default_value "$extension_key")" ] || fail "after an install without /FILTER: .dat has a PersistentHandler"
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

run_setup 0 "uninstall" 'C:\Program Files\Kelvra\uninstall.exe' /S
expect_installed no "after the uninstall"
has_key "$host_key" && fail "after the uninstall: the host's list still has $clsid"

# --- A reinstallation that fails keeps the installation it found ------------------------------
refuse=CommitComponent:0x80004005
run_setup 0 "install before the reinstall" "$setup" /S
cp "$install_dir/GoogleDesktopComponentKelvra.dll" "$prefix/installed-before.dll"
KELVRA_HOST_FAIL=$refuse run_setup 2 "reinstall while the host refuses" "$setup" /S
expect_installed yes "after a failed reinstall"
expect_registered_at "after a failed reinstall" 'C:\Program Files\Kelvra'
expect_no_leftovers "after a failed reinstall"
cmp -s "$install_dir/GoogleDesktopComponentKelvra.dll" "$prefix/installed-before.dll" ||
  fail "after a failed reinstall: the installed DLL is not the one installed before"

# Into another folder: refused, the first installation stays and the second folder is not made;
# accepted, the second replaces the first, whose folder goes.
other_dir="$prefix/drive_c/Kelvra2"
KELVRA_HOST_FAIL=$refuse run_setup 2 "install into another folder while the host refuses" "$setup" /S '/D=C:\Kelvra2'
expect_installed yes "after a failed install into another folder"
expect_registered_at "after a failed install into another folder" 'C:\Program Files\Kelvra'
[ -e "$other_dir" ] && fail "after a failed install into another folder: $other_dir is left: $(ls -A "$other_dir")"
run_setup 0 "install into another folder" "$setup" /S '/D=C:\Kelvra2'
[ -e "$install_dir" ] && fail "after the install into another folder: the first folder is left: $(ls -A "$install_dir")"
expect_registered_at "after the install into another folder" 'C:\Kelvra2'
location=$(wine reg query "$uninstall_key" /v InstallLocation </dev/null 2>/dev/null | tr -d '\r')
case $location in
  *'C:\Kelvra2') ;;
  *) fail "after the install into another folder: the uninstall entry's InstallLocation: $location" ;;
esac
run_setup 0 "uninstall from the other folder" 'C:\Kelvra2\uninstall.exe' /S
expect_installed no "after the uninstall from the other folder"
[ -e "$other_dir" ] && fail "after the uninstall from the other folder: $other_dir is left: $(ls -A "$other_dir")"

# --- What a run killed part-way leaves --------------------------------------------------------
# Each state is made by hand from a working installation in the default folder. The installer
# then finishes or undoes what it finds and installs: one working installation in the default
# folder, nothing in the other one, no set-aside file, no run's record; the uninstaller then
# leaves nothing. A state can also be uninstalled at once, which leaves nothing either.
run_key='HKEY_LOCAL_MACHINE\Software\Kelvra\Setup'
nested_dir="$prefix/drive_c/スレッド ログ"
# record_run STAGE: the record that a run into C:\Kelvra2, from the default folder, writes first.
record_run() {
  printf 'REGEDIT4\r\n\r\n[%s]\r\n"Folder"="C:\\\\Kelvra2"\r\n"PreviousFolder"="C:\\\\Program Files\\\\Kelvra"\r\n"CreatedFolder"="C:\\\\Kelvra2"\r\n"Stage"="%s"\r\n' \
    "$run_key" "$1" >"$prefix/drive_c/run.reg"
  wine reg import 'C:\run.reg' >/dev/null 2>&1 </dev/null || fail "reg import of the run's record exited $?"
  rm -f "$prefix/drive_c/run.reg"
}
# copy_to_other_folder [register]: the DLL copied to C:\Kelvra2, registered there when asked.
copy_to_other_folder() {
  mkdir -p "$other_dir"
  cp "$install_dir/GoogleDesktopComponentKelvra.dll" "$other_dir/"
  [ "${1:-}" != register ] || wine regsvr32 /s 'C:\Kelvra2\GoogleDesktopComponentKelvra.dll' </dev/null ||
    fail "regsvr32 of the copy in C:\Kelvra2 exited $?"
}
# expect_nothing_left WHEN: no installation, registration, record or folder of one.
expect_nothing_left() {
  expect_installed no "$1"
  has_key "$host_key" && fail "$1: the host's list still has $clsid"
  has_key "$run_key" && fail "$1: the run's record is left"
  [ -e "$other_dir" ] && fail "$1: $other_dir is left: $(ls -A "$other_dir")"
  [ -e "$nested_dir" ] && fail "$1: $nested_dir is left: $(find "$nested_dir")"
}
# recover WHEN install|uninstall [ARGS...]: runs the installer (with ARGS) and the uninstaller,
# or the uninstaller alone, on the state made, checking what each leaves.
recover() {
  local when=$1 then=$2
  shift 2
  if [ "$then" = install ]; then
    run_setup 0 "$when: install" "$setup" /S "$@"
    expect_installed yes "$when: after the install"
    expect_registered_at "$when: after the install" 'C:\Program Files\Kelvra'
    expect_no_leftovers "$when: after the install"
    has_key "$run_key" && fail "$when: after the install: the run's record is left"
    [ -e "$other_dir" ] && fail "$when: after the install: $other_dir is left: $(ls -A "$other_dir")"
  fi
  run_setup 0 "$when: uninstall" 'C:\Program Files\Kelvra\uninstall.exe' /S
  expect_nothing_left "$when: after the uninstall"
}

# Killed right after the DLL was set aside: the host cannot load the component.
run_setup 0 "install before the set-aside state" "$setup" /S
mv "$install_dir/GoogleDesktopComponentKelvra.dll" "$install_dir/GoogleDesktopComponentKelvra.dll.previous"
recover "the DLL set aside" install
# An older installer killed while it removed the earlier folder of a move: the component is
# registered in C:\Kelvra2, which no uninstall entry names, and the entry's folder lost its DLL.
run_setup 0 "install before the moved registration" "$setup" /S
copy_to_other_folder register
rm "$install_dir/GoogleDesktopComponentKelvra.dll"
recover "registered in a folder no entry names" install
# A move into C:\Kelvra2 killed before its registration, and one killed while it removed the
# earlier folder; the first once through the installer, once uninstalled at once.
for then in install uninstall; do
  run_setup 0 "install before the half-moved state" "$setup" /S
  copy_to_other_folder
  record_run install
  recover "half-moved, killed before its registration" "$then"
done
run_setup 0 "install before the half-removed state" "$setup" /S
copy_to_other_folder register
rm "$install_dir/GoogleDesktopComponentKelvra.dll"
record_run commit
recover "half-moved, killed while the earlier folder was removed" install

# Into a folder under a new one: uninstalled, and moved by an installation elsewhere, each takes
# the folder it created above.
# /D= takes the rest of the command line, unquoted: a folder with spaces is passed in words,
# which Wine joins with spaces (one argument it would quote).
nested_windows='C:\スレッド ログ\過去ログ 倉庫 (x86)'
# shellcheck disable=SC2086
run_setup 0 "install into a new nested folder" "$setup" /S /D=$nested_windows
for file in GoogleDesktopComponentKelvra.dll uninstall.exe; do
  [ -f "$nested_dir/過去ログ 倉庫 (x86)/$file" ] || fail "after the install into a new nested folder: no $file"
done
run_setup 0 "uninstall from the nested folder" "$nested_windows\uninstall.exe" /S
expect_nothing_left "after the uninstall from the nested folder"
# shellcheck disable=SC2086
run_setup 0 "install into the nested folder again" "$setup" /S /D=$nested_windows
recover "moved from the nested folder" install '/D=C:\Program' 'Files\Kelvra'

# --- With the search filter, over another program's .dat handler -----------------------------
wine reg add "$extension_key" /ve /d "$foreign_handler" /f >/dev/null </dev/null
run_setup 0 "install /FILTER" "$setup" /S /FILTER
expect_installed yes "after the install with /FILTER"
expect_filter yes "after the install with /FILTER" 'C:\Program Files\Kelvra\KelvraSearchFilter.dll'
expect_no_debug_sections "installed" "$install_dir/GoogleDesktopComponentKelvra.dll" "$install_dir/KelvraSearchFilter.dll"
# A failed reinstallation puts the filter back too.
KELVRA_HOST_FAIL=$refuse run_setup 2 "reinstall /FILTER while the host refuses" "$setup" /S /FILTER
expect_installed yes "after a failed reinstall with /FILTER"
expect_filter yes "after a failed reinstall with /FILTER" 'C:\Program Files\Kelvra\KelvraSearchFilter.dll'
expect_no_leftovers "after a failed reinstall with /FILTER"
run_setup 0 "uninstall of the filter" 'C:\Program Files\Kelvra\uninstall.exe' /S
expect_installed no "after the uninstall of the filter"
expect_filter no "after the uninstall of the filter"
got=$(default_value "$extension_key")
[ "$got" = "$foreign_handler" ] || fail "after the uninstall: .dat's PersistentHandler is '$got', expected $foreign_handler"

# --- Uninstalling after the DLLs were deleted -------------------------------------------------
run_setup 0 "install /FILTER before deleting the DLLs" "$setup" /S /FILTER
rm -f "$install_dir/GoogleDesktopComponentKelvra.dll" "$install_dir/KelvraSearchFilter.dll"
run_setup 0 "uninstall without the DLLs" 'C:\Program Files\Kelvra\uninstall.exe' /S
expect_installed no "after the uninstall without the DLLs"
expect_filter no "after the uninstall without the DLLs"
for key in "${component_keys[@]}"; do
  has_key "$key" && fail "after the uninstall without the DLLs: $key is left"
done
has_key "$host_key" && fail "after the uninstall without the DLLs: the host's list still has $clsid"
got=$(default_value "$extension_key")
[ "$got" = "$foreign_handler" ] || fail "after the uninstall without the DLLs: .dat's PersistentHandler is '$got', expected $foreign_handler"

# --- The 64-bit filter in a 64-bit prefix -----------------------------------------------------
# The machine type of a PE file: 8664 for x86-64, 14c for i386.
pe_machine() {
  local header
  header=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -t x2 -j $((header + 4)) -N 2 "$1" | tr -d ' '
}
if [ -z "$base_prefix64" ]; then
  echo "installer: the installer carries no 64-bit filter; no 64-bit prefix test"
elif [ ! -f "$base_prefix64/system.reg" ]; then
  echo "installer: no 64-bit prefix at $base_prefix64 (the win64 preset's tests make it); no 64-bit prefix test"
else
  export KELVRA_WINEARCH=win64
  base_prefix=$base_prefix64 prefix=$prefix64 fresh=yes
  install_dir="$prefix/drive_c/Program Files (x86)/Kelvra"
  installed_dll='C:\Program Files (x86)\Kelvra\KelvraSearchFilter.dll'
  # The 32-bit registrar through the 32-bit regsvr32.
  wine 'C:\windows\syswow64\regsvr32.exe' /s "$registrar" </dev/null || fail "64-bit prefix: regsvr32 $registrar exited $?"
  run_setup 0 "64-bit prefix: install /FILTER" "$setup" /S /FILTER
  view=/reg:64
  expect_filter yes "64-bit prefix, after the install" "$installed_dll"
  view=/reg:32
  has_key "$filter_key" && fail "64-bit prefix: the filter's class is in the 32-bit registry view"
  has_key "$class_key\\InprocServer32" || fail "64-bit prefix: the component's class is not registered"
  if [ -f "$install_dir/KelvraSearchFilter.dll" ]; then
    machine=$(pe_machine "$install_dir/KelvraSearchFilter.dll")
    [ "$machine" = 8664 ] || fail "64-bit prefix: the installed filter's machine type is $machine, not x86-64"
    expect_no_debug_sections "64-bit prefix" "$install_dir/KelvraSearchFilter.dll"
  fi
  run_setup 0 "64-bit prefix: uninstall" 'C:\Program Files (x86)\Kelvra\uninstall.exe' /S
  view=/reg:64
  expect_filter no "64-bit prefix, after the uninstall"
  [ -z "$(default_value "$extension_key")" ] || fail "64-bit prefix, after the uninstall: .dat has a PersistentHandler"
  [ -d "$install_dir" ] && fail "64-bit prefix: $install_dir is left: $(ls -A "$install_dir")"
fi

[ "$failures" -eq 0 ] && echo "installer: all checks passed"
exit $((failures > 0))
